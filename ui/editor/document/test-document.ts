// Small documents for the page operations' tests: a pixel page without gaps or margin, so that
// cell rectangles are easy to read off the plan.
import type { LayoutNode, LayoutPlan } from '../../arrange';
import { col, leaf, row } from '../../arrange/test-fixtures';
import { defaultDocument } from './defaults';
import { replaceDocument, ui } from './store';
import type { CollageDocument, DocPhoto } from './types';

export { col, leaf, row };

export function plainPlan(tree: LayoutNode, slotCount: number): LayoutPlan {
  return { panels: [{ tree, band: 'full' }], centerpiece: null, centerpieceSlot: -1, slotCount };
}

/** Two columns by two rows, slots 0 1 / 2 3. */
export const GRID_2X2 = plainPlan(
  col(0.5, row(0.5, leaf(0), leaf(1)), row(0.5, leaf(2), leaf(3))),
  4,
);

export function testPhoto(
  id: string,
  width = 300,
  height = 200,
  extra: Partial<DocPhoto> = {},
): DocPhoto {
  return {
    path: `/photos/${id}.jpg`,
    name: `${id}.jpg`,
    width,
    height,
    thumb: `data:image/jpeg;base64,${id}`,
    faces: [],
    id,
    focusX: 0.5,
    focusY: 0.5,
    zoom: 1,
    manual: false,
    ...extra,
  };
}

/**
 * Makes the live document a `width` × `height` px page without spacing or margin, holding the
 * photos, the plan and the assignment; the selection is cleared.
 */
export function useDocument(
  photos: DocPhoto[],
  plan: LayoutPlan | null,
  assignment: (string | null)[],
  extra: Partial<CollageDocument> = {},
  width = 1000,
  height = 800,
): CollageDocument {
  const next = defaultDocument();
  next.page = { unit: 'px', width, height, dpi: 96, exportQuality: 92 };
  next.style.spacingMm = 0;
  next.style.marginMm = 0;
  next.photos = photos;
  next.layout = { plan, assignment, lockedIds: [], cellShapes: 'varied' };
  Object.assign(next, extra);
  replaceDocument(next);
  ui.selectedSlot = null;
  ui.progress = null;
  return next;
}
