// The toolbar's "Print…" and Ctrl+P: the print's outcome goes to the banner.
import { showMessages } from '../../document/banner';
import { ui } from '../../document/store';
import { printPage } from './print-page';

/** Refused without a word while any progress shows, so the banner keeps what it says. */
export async function printToPrinter(): Promise<void> {
  if (ui.progress) return;
  showMessages(await printPage());
}
