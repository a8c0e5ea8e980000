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
