/** The plain text of a failure: the backend's message string, or an error's message. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
