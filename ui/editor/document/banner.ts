// The message strip below the toolbar. Imports, opening, saving and exporting put their messages
// here, replacing what it showed; an empty list hides it.
import { reactive } from 'vue';

export const banner = reactive({ messages: [] as string[] });

export function showMessages(messages: readonly string[]): void {
  banner.messages = [...messages];
}

export function dismissBanner(): void {
  banner.messages = [];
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
