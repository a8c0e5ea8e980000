// Paints the page as the export will show it: background, cells, photos framed in their cells,
// the centre box, face boxes on request, lock badges and the selection. Everything is in page
// pixels; the caller sets the canvas transform.
import { framePhoto, padFace, planRects, type Cell, type Rect } from '../../arrange';
import type { PixelSize } from '../document/page-geometry';
import type { Centerpiece, DocPhoto, FitMode, LayoutState } from '../document/types';
import { drawCentreBox } from './centre-box';

export const MISSING_PHOTO_COLOUR = '#3a3f48';
const FACE_COLOUR = 'rgba(255, 90, 90, 0.55)';
const PADDED_FACE_COLOUR = 'rgba(90, 200, 255, 0.95)';
const LOCK_BADGE_COLOUR = 'rgba(0, 0, 0, 0.7)';
const SELECTION_COLOUR = '#ffd166';
const LOCK_BADGE = '🔒';

/** Everything one drawing reads, as plain values. */
export interface StageScene {
  page: PixelSize;
  background: string;
  layout: LayoutState;
  inner: Rect;
  spacing: number;
  centerScale: number;
  photos: readonly DocPhoto[];
  fit: FitMode;
  centerpiece: Centerpiece | null;
  selectedSlot: number | null;
  showFaces: boolean;
  /** The photo's loaded thumbnail, if it has one. */
  image: (id: string) => CanvasImageSource | undefined;
}

/** Draws the scene; returns the cell rectangles, or null when nothing is arranged. */
export function drawStage(context: CanvasRenderingContext2D, scene: StageScene): Cell[] | null {
  const { page, layout } = scene;
  context.fillStyle = scene.background;
  context.fillRect(0, 0, page.width, page.height);
  const plan = layout.plan;
  if (plan === null) return null;

  const cells = planRects(plan, scene.inner, scene.spacing, scene.centerScale);
  const photos = new Map<string, DocPhoto>();
  for (const photo of scene.photos) photos.set(photo.id, photo);
  const box = scene.centerpiece?.kind === 'box' ? scene.centerpiece : null;
  const centreSlot = plan.centerpiece !== null ? plan.centerpieceSlot : -1;

  cells.forEach((rect, slot) => {
    if (rect === null) return;
    if (slot === centreSlot && box !== null) {
      drawCentreBox(context, box, rect);
      return;
    }
    const id = layout.assignment[slot];
    const photo = id ? photos.get(id) : undefined;
    const image = photo && scene.image(photo.id);
    if (photo !== undefined && image !== undefined)
      drawPhoto(context, photo, image, rect, scene.fit, scene.showFaces);
    else {
      context.fillStyle = MISSING_PHOTO_COLOUR;
      context.fillRect(rect.x, rect.y, rect.w, rect.h);
    }
  });

  drawLocksAndSelection(context, scene, cells);
  return cells;
}

function drawPhoto(
  context: CanvasRenderingContext2D,
  photo: DocPhoto,
  image: CanvasImageSource,
  rect: Rect,
  fit: FitMode,
  showFaces: boolean,
): void {
  const { dx, dy, dw, dh } = framePhoto(photo, rect, fit);
  context.save();
  context.beginPath();
  context.rect(rect.x, rect.y, rect.w, rect.h);
  context.clip();
  context.drawImage(image, dx, dy, dw, dh);
  if (showFaces && photo.faces.length > 0) {
    context.lineWidth = 0.008 * Math.max(rect.w, rect.h);
    for (const face of photo.faces) {
      const padded = padFace(face);
      context.strokeStyle = FACE_COLOUR;
      context.strokeRect(dx + face.x * dw, dy + face.y * dh, face.w * dw, face.h * dh);
      context.strokeStyle = PADDED_FACE_COLOUR;
      context.strokeRect(dx + padded.x * dw, dy + padded.y * dh, padded.w * dw, padded.h * dh);
    }
  }
  context.restore();
}

function drawLocksAndSelection(
  context: CanvasRenderingContext2D,
  scene: StageScene,
  cells: readonly Cell[],
): void {
  const line = 0.003 * Math.max(scene.page.width, scene.page.height);
  const { lockedIds, assignment } = scene.layout;
  if (lockedIds.length > 0) {
    const locked = new Set(lockedIds);
    context.fillStyle = LOCK_BADGE_COLOUR;
    context.textAlign = 'right';
    context.textBaseline = 'top';
    cells.forEach((rect, slot) => {
      const id = assignment[slot];
      if (rect === null || !id || !locked.has(id)) return;
      context.font = `${Math.max(14, 0.12 * Math.min(rect.w, rect.h))}px sans-serif`;
      context.fillText(LOCK_BADGE, rect.x + rect.w - line, rect.y + line);
    });
  }
  const selected = scene.selectedSlot === null ? null : cells[scene.selectedSlot];
  if (selected) {
    context.strokeStyle = SELECTION_COLOUR;
    context.lineWidth = line;
    context.strokeRect(
      selected.x + line / 2,
      selected.y + line / 2,
      selected.w - line,
      selected.h - line,
    );
  }
}
