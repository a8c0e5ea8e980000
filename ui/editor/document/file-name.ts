/** The last component of a path (split at "/" and "\"), or the whole path when that is empty. */
export function fileName(path: string): string {
  const last = path.split(/[/\\]/).pop() ?? '';
  return last === '' ? path : last;
}
