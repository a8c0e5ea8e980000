// Exporting the page at full resolution to a file the user names.
import { invoke, listen, saveDialog } from '../../../platform';
import { validatePage } from '../../document/page-geometry';
import { doc, ui } from '../../document/store';
import {
  defaultExportPath,
  EXPORT_FILTERS,
  EXPORT_TITLE,
  exportFormatFor,
  rememberExportDir,
} from './paths';
import { buildExportSpec } from './spec';

const DEFAULT_QUALITY = 92;

/** The JPEG and PDF quality sent: a whole number from 50 to 100. */
export function exportQuality(stored: number | undefined): number {
  return Math.round(Math.min(100, Math.max(50, stored ?? DEFAULT_QUALITY)));
}

function blankCellsMessage(n: number): string {
  return n === 1
    ? `Exported, but ${n} image couldn’t be read and was left blank.`
    : `Exported, but ${n} images couldn’t be read and were left blank.`;
}

/**
 * Asks for a file and exports the page into it; `onWritten` hears of the file once it is written.
 * Returns the message for the banner, or null for none (also when the dialog is cancelled or
 * another long operation is under way).
 */
export async function exportPage(
  onWritten: (path: string) => void = () => undefined,
): Promise<string | null> {
  if (ui.progress) return null;
  const invalid = validatePage(doc.page);
  if (invalid) return invalid;
  const spec = buildExportSpec();
  if (!spec || spec.cells.length === 0)
    return 'Nothing to export yet, add photos or a centre box first.';
  let path: string | null;
  try {
    path = await saveDialog({
      title: EXPORT_TITLE,
      filters: EXPORT_FILTERS,
      defaultPath: defaultExportPath(),
    });
  } catch (error) {
    return String(error);
  }
  if (path === null) return null;
  rememberExportDir(path);
  const format = exportFormatFor(path);
  // PNG, JPEG and WebP stay the page itself; only a PDF goes to a print shop.
  const written = format === 'pdf' ? (buildExportSpec(undefined, true) ?? spec) : spec;
  const label = 'Exporting';
  ui.progress = { label, current: 0, total: spec.cells.length, detail: '' };
  const unlisten = listen('export-progress', ({ current, total }) => {
    ui.progress = { label, current, total, detail: '' };
  });
  try {
    const blank = await invoke('export_collage', {
      spec: written,
      path,
      format,
      quality: exportQuality(doc.page.exportQuality),
    });
    onWritten(path);
    return blank.length === 0 ? null : blankCellsMessage(blank.length);
  } catch (error) {
    return String(error);
  } finally {
    unlisten();
    ui.progress = null;
  }
}
