// The folders the save dialogs last wrote to, one per kind of file, kept in the page's storage.
// A dialog given none opens in the user's Pictures or Documents folder, as the backend chooses.

export const EXPORT_DIR_KEY = 'tavolux.export-dir';
export const PROJECT_DIR_KEY = 'tavolux.project-dir';

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
}

function storedFolder(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** `name` in the folder remembered under `key`, or the bare name when there is none. */
export function inRememberedFolder(key: string, name: string): string {
  const folder = storedFolder(key);
  return folder ? `${folder}/${name}` : name;
}

/** Remembers the chosen file's folder; a file in the root folder leaves the memory as it was. */
export function rememberFolder(key: string, path: string): void {
  const cut = lastSeparator(path);
  if (cut <= 0) return;
  try {
    localStorage.setItem(key, path.slice(0, cut));
  } catch {
    // Without storage the next dialog simply suggests no folder.
  }
}
