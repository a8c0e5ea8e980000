// Where an export is suggested, which format a chosen name asks for, and the remembered folder.
import type { DialogFilter, ExportFormat } from '../../../platform';
import { project } from '../../document/store';

export const EXPORT_DIR_KEY = 'tavolux.export-dir';

/** The save dialog's choices, in the order offered. */
export const EXPORT_FILTERS: DialogFilter[] = [
  { name: 'PNG image', extensions: ['png'] },
  { name: 'WebP image', extensions: ['webp'] },
  { name: 'JPEG image', extensions: ['jpg', 'jpeg'] },
  { name: 'PDF document', extensions: ['pdf'] },
];

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
}

function storedExportDir(): string | null {
  try {
    return localStorage.getItem(EXPORT_DIR_KEY);
  } catch {
    return null;
  }
}

/** The project's name (or "collage") as a PNG, in the last export folder when there is one. */
export function defaultExportPath(): string {
  const projectName = (project.path ?? '').split(/[/\\]/).pop() ?? '';
  const stem = projectName.replace(/\.tvq$/i, '') || 'collage';
  const name = `${stem}.png`;
  const folder = storedExportDir();
  return folder ? `${folder}/${name}` : name;
}

/** Remembers the chosen file's folder; a file in the root folder leaves the memory as it was. */
export function rememberExportDir(path: string): void {
  const cut = lastSeparator(path);
  if (cut <= 0) return;
  try {
    localStorage.setItem(EXPORT_DIR_KEY, path.slice(0, cut));
  } catch {
    // Without storage the next export simply suggests no folder.
  }
}

/** The format named by the path's last extension; PNG for anything else. */
export function exportFormatFor(path: string): ExportFormat {
  const dot = path.lastIndexOf('.');
  const extension = dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
  if (extension === 'jpg' || extension === 'jpeg') return 'jpeg';
  if (extension === 'webp' || extension === 'pdf') return extension;
  return 'png';
}
