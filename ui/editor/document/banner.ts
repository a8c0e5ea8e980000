// The message strip below the toolbar. Imports, opening, saving and exporting put their messages
// here, replacing what it showed; an empty list hides it. Beside the messages it confirms a file
// just written, for a few seconds or until the next messages.
import { reactive } from 'vue';

/** How long the confirmation of a written file stays, ms. */
export const SAVED_NOTICE_MS = 8000;

export const banner = reactive({
  messages: [] as string[],
  /** The file just written, while its confirmation shows. */
  savedPath: null as string | null,
});

let savedTimer: ReturnType<typeof setTimeout> | undefined;

function hideSaved(): void {
  clearTimeout(savedTimer);
  banner.savedPath = null;
}

export function showMessages(messages: readonly string[]): void {
  banner.messages = [...messages];
  hideSaved();
}

export function dismissBanner(): void {
  banner.messages = [];
}

export function showSaved(path: string): void {
  hideSaved();
  banner.savedPath = path;
  savedTimer = setTimeout(hideSaved, SAVED_NOTICE_MS);
}

/** The banner's text: several messages joined by "; ". */
export function bannerText(messages: readonly string[]): string {
  return messages.join('; ');
}

/** What the banner says for a thrown value, whatever was thrown. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  if (typeof error === 'string') return error;
  if (error === undefined || error === null) return 'Unknown error';
  return JSON.stringify(error) ?? 'Unknown error';
}
