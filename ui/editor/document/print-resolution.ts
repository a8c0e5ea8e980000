// How sharply each placed photo prints: the photo's pixels across the part that shows, per inch
// of the page it takes. Photo labs want 150 ppi at the least.
import { framePhoto, type FramedPhoto, type Rect } from '../../arrange';
import { centreSlot, documentCells, photoInSlot } from './photo-operations';
import { doc } from './store';

export const SOFT_PRINT_PPI = 150;

/**
 * The print resolution of a photo framed in `cell` (output pixels on a page of `dpi`): the
 * framing scales the whole photo alike, so its pixels across the visible part over that part's
 * width in inches is the photo's width over its framed width in inches.
 */
export function cellPrintPpi(photo: FramedPhoto, cell: Rect, fit: string, dpi: number): number {
  const { dw } = framePhoto(photo, cell, fit);
  return Math.round((photo.width * dpi) / dw);
}

/** The print resolution of every placed photo that prints below SOFT_PRINT_PPI, by its slot. */
export function softPrintCells(): Map<number, number> {
  const soft = new Map<number, number>();
  const boxSlot = doc.centerpiece?.kind === 'box' ? centreSlot() : null;
  documentCells().forEach((cell, slot) => {
    const photo = slot === boxSlot ? undefined : photoInSlot(slot);
    if (!cell || !photo) return;
    const ppi = cellPrintPpi(photo, cell, doc.style.fit, doc.page.dpi);
    if (ppi < SOFT_PRINT_PPI) soft.set(slot, ppi);
  });
  return soft;
}

/** "Prints at 96 ppi: may look soft". */
export function softCellText(ppi: number): string {
  return `Prints at ${ppi} ppi: may look soft`;
}

/** "2 photos print below 150 ppi", or null when none do. */
export function softPhotosText(count: number): string | null {
  if (count === 0) return null;
  return count === 1
    ? `1 photo prints below ${SOFT_PRINT_PPI} ppi`
    : `${count} photos print below ${SOFT_PRINT_PPI} ppi`;
}
