// The toolbar's "Export…": the export's outcome goes to the banner, and a written file is
// confirmed by name, since nothing else on screen changes when an export ends.
import { showInFolder } from '../../../platform';
import { showMessages, showSaved } from '../../document/banner';
import { softPhotosText, softPrintCells } from '../../document/print-resolution';
import { ui } from '../../document/store';
import { fileName } from '../../document/file-name';
import { exportPage } from './export-page';

/** Refused without a word while any progress shows, so the banner keeps what it says. */
export async function exportToFile(): Promise<void> {
  if (ui.progress) return;
  let written: string | null = null;
  const message = await exportPage((path) => (written = path));
  const soft = written === null ? null : softPhotosText(softPrintCells().size);
  showMessages([message, soft].filter((text) => text !== null));
  if (written !== null) showSaved(written);
}

/** The confirmation of a written file, by its name alone. */
export function savedText(path: string): string {
  return `Saved ${fileName(path)}`;
}

/** The confirmation's "Show in folder"; when the desktop cannot show it, the banner says why. */
export async function showSavedInFolder(path: string): Promise<void> {
  try {
    await showInFolder(path);
  } catch (error) {
    showMessages([String(error)]);
  }
}
