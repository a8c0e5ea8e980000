// With "Varied" cells, a photo whose faces cannot fill a narrow cell under the smart fit is shown
// whole with blank bands beside it; the Layout panel says how many and offers "Match photos".
import { frameForFit, planRects } from '../../arrange';
import { contentRect, spacingAndMarginPx } from './page-geometry';
import { doc } from './store';

/** Framings this close to the cell (in page pixels) fill it. */
const FILLED = 0.5;

/** How many photos on the page leave blank bands in their cells; 0 in "Match photos" mode. */
export function photosLeavingBands(): number {
  const { plan, assignment, cellShapes } = doc.layout;
  if (cellShapes !== 'varied' || plan === null) return 0;
  const byId = new Map(doc.photos.map((photo) => [photo.id, photo]));
  const cells = planRects(plan, contentRect(), spacingAndMarginPx().spacing, doc.style.centerScale);
  let count = 0;
  cells.forEach((cell, slot) => {
    const id = assignment[slot];
    const photo = typeof id === 'string' ? byId.get(id) : undefined;
    if (cell === null || photo === undefined || slot === plan.centerpieceSlot) return;
    if (photo.manual === true || photo.faces.length === 0) return;
    const fit = photo.fit ?? doc.style.fit;
    if (fit !== 'smart') return;
    const { dw, dh } = frameForFit(photo, cell, fit);
    if (dw < cell.w - FILLED || dh < cell.h - FILLED) count++;
  });
  return count;
}

/** The Layout panel's line about them, before its "Match photos" button; null when none. */
export function bandNoticeText(count: number): string | null {
  if (count <= 0) return null;
  return count === 1
    ? '1 photo doesn’t fill its cell: try'
    : `${count} photos don’t fill their cells: try`;
}
