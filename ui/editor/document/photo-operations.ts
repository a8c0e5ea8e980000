// Document operations on photos and cells: swapping, removing, per-photo fit, panning and zooming
// by hand, and the cell geometry that hit testing and keyboard selection work on.
import { focusForFit, planRects, type Cell, type Point } from '../../arrange';
import { requestArrangement } from './arrange-requests';
import { contentRect, spacingAndMarginPx } from './page-geometry';
import { doc, ui } from './store';
import type { DocPhoto, FitMode } from './types';

/** A photo's manual zoom; the top is the framing's largest manual zoom. */
export const PHOTO_ZOOM_MIN = 0.3;
export const PHOTO_ZOOM_MAX = 4;
export const PHOTO_ZOOM_STEP = 1.12;

/** Shift+arrow moves the crop by this share of the cell's width or height. */
export const CROP_NUDGE = 0.025;

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

/** The cell rectangles of the current plan in page pixels, as the stage and the export see them. */
export function documentCells(): Cell[] {
  const plan = doc.layout.plan;
  if (plan === null) return [];
  const { spacing } = spacingAndMarginPx();
  return planRects(plan, contentRect(), spacing, doc.style.centerScale);
}

export function photoById(id: string | null | undefined): DocPhoto | undefined {
  if (!id) return undefined;
  return doc.photos.find((photo) => photo.id === id);
}

/** The photo shown in a slot, if the slot holds the id of a photo still in the document. */
export function photoInSlot(slot: number): DocPhoto | undefined {
  return photoById(doc.layout.assignment[slot]);
}

/** The centre slot of a centrepiece plan, or null. */
export function centreSlot(): number | null {
  const plan = doc.layout.plan;
  return plan !== null && plan.centerpiece !== null && plan.centerpieceSlot >= 0
    ? plan.centerpieceSlot
    : null;
}

function isLocked(id: string | null | undefined): boolean {
  return !!id && doc.layout.lockedIds.includes(id);
}

/** Exchanges two slots' photos; refused for the same slot, a slot outside the layout or a lock. */
export function swapSlots(a: number, b: number): void {
  const assignment = doc.layout.assignment;
  const inside = (slot: number) => Number.isInteger(slot) && slot >= 0 && slot < assignment.length;
  if (a === b || !inside(a) || !inside(b)) return;
  if (isLocked(assignment[a]) || isLocked(assignment[b])) return;
  const held = assignment[a];
  assignment[a] = assignment[b];
  assignment[b] = held;
}

/** Removes a photo with its lock and, when it is the centrepiece, the centrepiece. */
export function removePhoto(id: string): void {
  const index = doc.photos.findIndex((photo) => photo.id === id);
  if (index < 0) return;
  doc.photos.splice(index, 1);
  doc.layout.lockedIds = doc.layout.lockedIds.filter((locked) => locked !== id);
  if (doc.centerpiece?.kind === 'photo' && doc.centerpiece.id === id) doc.centerpiece = null;
  requestArrangement();
}

/** Removes every photo and lock; a text box centrepiece stays. */
export function clearAllPhotos(): void {
  doc.photos = [];
  doc.layout.lockedIds = [];
  if (doc.centerpiece?.kind === 'photo') doc.centerpiece = null;
  requestArrangement();
}

/** The photo's own fit, or none to follow the project's; framing by fit mode again. */
export function setPhotoFit(id: string, fit: FitMode | null): void {
  const photo = photoById(id);
  if (!photo) return;
  if (fit === null) delete photo.fit;
  else photo.fit = fit;
  photo.manual = false;
}

/** Hands the photo's framing to its focus and zoom, starting from where the fit mode put it. */
export function beginManual(photo: DocPhoto): void {
  if (photo.manual) return;
  const focus = focusForFit(photo, doc.style.fit);
  photo.focusX = focus.x;
  photo.focusY = focus.y;
  if (!photo.zoom) photo.zoom = 1;
  photo.manual = true;
}

/** Moves the photo in a slot by (dx, dy) page pixels; it stops where its edge meets the cell's. */
export function panPhoto(slot: number, dx: number, dy: number, cells = documentCells()): void {
  const cell = cells[slot];
  const photo = photoInSlot(slot);
  if (!cell || !photo) return;
  beginManual(photo);
  const scale = Math.max(cell.w / photo.width, cell.h / photo.height) * (photo.zoom || 1);
  photo.focusX = clamp(photo.focusX - dx / (photo.width * scale), 0, 1);
  photo.focusY = clamp(photo.focusY - dy / (photo.height * scale), 0, 1);
}

/** Multiplies a photo's manual zoom by `factor`, within the zoom limits; the focus stays. */
export function zoomPhoto(photo: DocPhoto, factor: number): void {
  beginManual(photo);
  photo.zoom = clamp((photo.zoom || 1) * factor, PHOTO_ZOOM_MIN, PHOTO_ZOOM_MAX);
}

/** Back to the automatic framing, centred; the photo's own fit stays. */
export function resetCrop(slot: number): void {
  const photo = photoInSlot(slot);
  if (!photo) return;
  photo.manual = false;
  photo.zoom = 1;
  photo.focusX = 0.5;
  photo.focusY = 0.5;
}

/** The first slot whose rectangle contains the page point, edges included. */
export function cellAt(point: Point, cells = documentCells()): number | null {
  for (let slot = 0; slot < cells.length; slot++) {
    const cell = cells[slot];
    if (
      cell &&
      point.x >= cell.x &&
      point.x <= cell.x + cell.w &&
      point.y >= cell.y &&
      point.y <= cell.y + cell.h
    )
      return slot;
  }
  return null;
}

/**
 * Selects the cell that lies in the arrow's direction from the selected one (slot 0 when none),
 * preferring cells near the arrow's line over merely near ones.
 */
export function moveSelection(dx: number, dy: number, cells = documentCells()): void {
  if (cells.length === 0) return;
  const startSlot = ui.selectedSlot ?? 0;
  const start = cells[startSlot];
  if (!start) {
    ui.selectedSlot = 0;
    return;
  }
  const cx = start.x + start.w / 2;
  const cy = start.y + start.h / 2;
  let best: number | null = null;
  let bestCost = Infinity;
  cells.forEach((cell, slot) => {
    if (!cell || slot === startSlot) return;
    const ex = cell.x + cell.w / 2 - cx;
    const ey = cell.y + cell.h / 2 - cy;
    if (ex * dx + ey * dy <= 0) return;
    const cost = 2 * Math.abs(ex * dy - ey * dx) + Math.hypot(ex, ey);
    if (cost < bestCost) {
      bestCost = cost;
      best = slot;
    }
  });
  if (best !== null) ui.selectedSlot = best;
}
