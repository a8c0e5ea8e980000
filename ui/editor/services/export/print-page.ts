// Printing the page: the backend draws it at the print resolution while the progress strip
// offers Cancel, then the system's print dialog takes it. Nothing is composed on the window's
// thread, and a cancel leaves no job.
import { invoke, listen } from '../../../platform';
import { fileName } from '../../document/file-name';
import { validatePage } from '../../document/page-geometry';
import { softPhotosText, softPrintCells } from '../../document/print-resolution';
import { doc, project, ui } from '../../document/store';
import { buildExportSpec } from './spec';

/** "Sent 6 sheets to the printer." */
export function sentText(sheets: number): string {
  return sheets === 1 ? 'Sent the page to the printer.' : `Sent ${sheets} sheets to the printer.`;
}

function blankCellsMessage(n: number): string {
  return n === 1
    ? `Printed, but ${n} image couldn’t be read and was left blank.`
    : `Printed, but ${n} images couldn’t be read and were left blank.`;
}

/**
 * Prints the page. Returns the banner's messages: the confirmation with the resolution warning,
 * or what went wrong; none when cancelled or while another long operation is under way.
 */
export async function printPage(): Promise<string[]> {
  if (ui.progress) return [];
  const invalid = validatePage(doc.page);
  if (invalid) return [invalid];
  const spec = buildExportSpec();
  if (!spec || spec.cells.length === 0)
    return ['Nothing to print yet, add photos or a centre box first.'];
  const label = 'Preparing the print';
  const cancel = () => void invoke('cancel_print_page').catch(() => undefined);
  ui.progress = { label, current: 0, total: spec.cells.length, detail: '', cancel };
  const unlisten = listen('export-progress', ({ current, total }) => {
    ui.progress = { label, current, total, detail: '', cancel };
  });
  let blank: string[] | null;
  try {
    blank = await invoke('compose_print_page', { spec });
  } catch (error) {
    return [String(error)];
  } finally {
    unlisten();
    ui.progress = null;
  }
  if (blank === null) return [];
  try {
    const printed = await invoke('print_page', {
      title: project.path ? fileName(project.path) : 'Tavolux collage',
    });
    if (printed === null) return [];
    const soft = softPhotosText(softPrintCells().size);
    return [
      blank.length === 0 ? sentText(printed.sheets) : blankCellsMessage(blank.length),
      ...(soft === null ? [] : [soft]),
    ];
  } catch (error) {
    return [String(error)];
  }
}
