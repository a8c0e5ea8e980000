// The help dialog's state and the author's donation page.
import { reactive } from 'vue';
import { openUrl } from '../../../platform';

export const helpDialog = reactive({ open: false });

export function openHelp(): void {
  helpDialog.open = true;
}

export function closeHelp(): void {
  helpDialog.open = false;
}

export const DONATION_URL = 'https://ko-fi.com/tavolux';

/** Opens the donation page in the user's browser; a failure to start it is not worth a message. */
export function openDonationPage(): void {
  openUrl(DONATION_URL).catch(() => undefined);
}
