// Where an export is suggested, which format a chosen name asks for, and the remembered folder.
import type { DialogFilter, ExportFormat } from '../../../platform';
import { project } from '../../document/store';
import { EXPORT_DIR_KEY, inRememberedFolder, rememberFolder } from '../dialogs/remembered-folders';

export { EXPORT_DIR_KEY };

/** The export's save dialog title. */
export const EXPORT_TITLE = 'Export page';

/** The save dialog's choices, in the order offered. */
export const EXPORT_FILTERS: DialogFilter[] = [
  { name: 'PNG image', extensions: ['png'] },
  { name: 'WebP image', extensions: ['webp'] },
  { name: 'JPEG image', extensions: ['jpg', 'jpeg'] },
  { name: 'PDF document', extensions: ['pdf'] },
];

/** The project's name (or "collage") as a PNG, in the last export folder when there is one. */
export function defaultExportPath(): string {
  const projectName = (project.path ?? '').split(/[/\\]/).pop() ?? '';
  const stem = projectName.replace(/\.tvq$/i, '') || 'collage';
  return inRememberedFolder(EXPORT_DIR_KEY, `${stem}.png`);
}

/** Remembers the chosen file's folder for the next export. */
export function rememberExportDir(path: string): void {
  rememberFolder(EXPORT_DIR_KEY, path);
}

/** The format named by the path's last extension; PNG for anything else. */
export function exportFormatFor(path: string): ExportFormat {
  const dot = path.lastIndexOf('.');
  const extension = dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
  if (extension === 'jpg' || extension === 'jpeg') return 'jpeg';
  if (extension === 'webp' || extension === 'pdf') return extension;
  return 'png';
}
