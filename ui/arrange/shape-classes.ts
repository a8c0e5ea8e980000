import type { FitLeaf } from './fitted-tree';
import type { LockedCentres } from './assign';
import type { ArrangePhoto, Cell, ColourAxis } from './types';

// Photos of exactly the same shape can trade cells without changing any cell:
// locks and colour order are met by such trades, so the fit stays as it is.

/** Each leaf by slot with the cell it has in the fitted plan. */
export interface PlacedLeaf {
  leaf: FitLeaf;
  cell: Cell;
}

/**
 * Each locked photo, in lock order, trades places with the photo of its own
 * shape whose cell is nearest to its previous centre (the lower slot of equal
 * distances); a cell taken by an earlier lock is not taken again. Returns the
 * slots the locked photos hold.
 */
export function placeLockedByShape(
  placed: readonly PlacedLeaf[],
  photos: readonly ArrangePhoto[],
  lockedIds: readonly string[],
  centres: LockedCentres,
): Set<number> {
  const slotOfPhoto = new Map<number, number>();
  placed.forEach(({ leaf }, slot) => slotOfPhoto.set(leaf.photo, slot));
  const indexOfId = new Map<string, number>();
  photos.forEach((photo, index) => {
    if (!indexOfId.has(photo.id)) indexOfId.set(photo.id, index);
  });
  const held = new Set<number>();
  for (const id of lockedIds) {
    const photo = indexOfId.get(id);
    const centre = centres.get(id);
    if (photo === undefined || centre === undefined) continue;
    const from = slotOfPhoto.get(photo);
    if (from === undefined || held.has(from)) continue;
    const aspect = placed[from].leaf.aspect;
    let best = -1;
    let bestDistance = Infinity;
    placed.forEach(({ leaf, cell }, slot) => {
      if (cell === null || held.has(slot) || leaf.aspect !== aspect) return;
      const dx = cell.x + cell.w / 2 - centre.x;
      const dy = cell.y + cell.h / 2 - centre.y;
      const distance = dx * dx + dy * dy;
      if (distance < bestDistance) {
        best = slot;
        bestDistance = distance;
      }
    });
    if (best === -1) continue;
    const other = placed[best].leaf.photo;
    placed[best].leaf.photo = photo;
    placed[from].leaf.photo = other;
    slotOfPhoto.set(photo, best);
    slotOfPhoto.set(other, from);
    held.add(best);
  }
  return held;
}

/**
 * Within each shape, the photos not held by a lock go into that shape's
 * cells in key order along the axis ("horizontal": by centre x, then y;
 * "vertical": by centre y, then x). Equal keys keep their photos' order.
 */
export function orderByKeyWithinShapes(
  placed: readonly PlacedLeaf[],
  held: ReadonlySet<number>,
  axis: ColourAxis,
  key: (photo: number) => number,
): void {
  const byShape = new Map<number, number[]>();
  placed.forEach(({ leaf, cell }, slot) => {
    if (cell === null || held.has(slot)) return;
    const slots = byShape.get(leaf.aspect);
    if (slots === undefined) byShape.set(leaf.aspect, [slot]);
    else slots.push(slot);
  });
  for (const slots of byShape.values()) {
    const photos = slots.map((slot) => placed[slot].leaf.photo).sort((p, q) => p - q);
    photos.sort((p, q) => key(p) - key(q));
    const along = slots.map((slot) => {
      const cell = placed[slot].cell as NonNullable<Cell>;
      const x = cell.x + cell.w / 2;
      const y = cell.y + cell.h / 2;
      return axis === 'vertical' ? { slot, first: y, second: x } : { slot, first: x, second: y };
    });
    along.sort((p, q) => p.first - q.first || p.second - q.second);
    along.forEach(({ slot }, i) => {
      placed[slot].leaf.photo = photos[i];
    });
  }
}
