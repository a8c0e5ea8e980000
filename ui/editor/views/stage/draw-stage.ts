// Paints the page as the export will show it: background, cells, photos framed in their cells,
// the centre box, face boxes on request, lock badges, badges on photos that print soft, the trim
// line when the page has a bleed, and the selection. Everything is in page pixels; the caller sets
// the canvas transform.
import { framePhoto, padFace, planRects, type Cell, type Rect } from '../../../arrange';
import type { PixelSize } from '../../document/page-geometry';
import type {
  BoxCenterpiece,
  Centerpiece,
  DocPhoto,
  FitMode,
  LayoutState,
} from '../../document/types';
import { drawBox } from '../../services/box-drawing/draw-box';
import type { ScaledImage } from './image-cache';

export const MISSING_PHOTO_COLOUR = '#3a3f48';
export const FACE_COLOUR = 'rgba(255, 90, 90, 0.55)';
export const PADDED_FACE_COLOUR = 'rgba(90, 200, 255, 0.95)';
/** What the two colours of the face boxes mean, for the tooltip of "Show detected faces". */
export const FACE_BOX_LEGEND =
  'Red: each face as it was detected · Blue: the room around it that framing keeps in the cell';
const LOCK_BADGE_COLOUR = 'rgba(0, 0, 0, 0.7)';
const SELECTION_COLOUR = '#ffd166';
/** Mid grey: seen on a light page and on a dark one. */
const BOX_OUTLINE_COLOUR = 'rgba(128, 128, 128, 0.9)';
const LOCK_BADGE = '🔒';
const SOFT_BADGE_COLOUR = 'rgba(255, 209, 102, 0.95)';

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
  /** Device pixels per page pixel. */
  pixelScale: number;
  /**
   * The photo's loaded thumbnail, in a copy of at least `width` × `height`
   * pixels where there is one; undefined while it has not loaded.
   */
  image: (id: string, width: number, height: number) => ScaledImage | undefined;
  /** Drawn over the photos, under the lock badges and the selection: the gesture's highlights. */
  overlay?: (context: CanvasRenderingContext2D, cells: Cell[]) => void;
  /** The slots whose photos print below the resolution photo labs ask for. */
  softSlots?: ReadonlySet<number>;
  /** The page has a bleed: the trim, the page's edge, shows as a dashed line. */
  trimLine?: boolean;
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
      drawBox(context, box, rect);
      if (blendsIntoPage(box, scene.background)) drawDashedOutline(context, scene, rect);
      return;
    }
    const id = layout.assignment[slot];
    const photo = id ? photos.get(id) : undefined;
    if (photo === undefined || !drawPhoto(context, scene, photo, rect)) {
      context.fillStyle = MISSING_PHOTO_COLOUR;
      context.fillRect(rect.x, rect.y, rect.w, rect.h);
    }
  });

  scene.overlay?.(context, cells);
  drawSoftBadges(context, scene, cells);
  if (scene.trimLine) {
    drawDashedOutline(context, scene, { x: 0, y: 0, w: scene.page.width, h: scene.page.height });
  }
  drawLocksAndSelection(context, scene, cells);
  return cells;
}

/** A round "!" in the lower left corner of each cell whose photo prints soft. */
function drawSoftBadges(
  context: CanvasRenderingContext2D,
  scene: StageScene,
  cells: readonly Cell[],
): void {
  if (!scene.softSlots || scene.softSlots.size === 0) return;
  context.save();
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  for (const slot of scene.softSlots) {
    const rect = cells[slot];
    if (!rect) continue;
    const radius = Math.max(7 / scene.pixelScale, 0.06 * Math.min(rect.w, rect.h));
    const x = rect.x + radius * 1.4;
    const y = rect.y + rect.h - radius * 1.4;
    context.fillStyle = SOFT_BADGE_COLOUR;
    context.beginPath();
    context.arc(x, y, radius, 0, 2 * Math.PI);
    context.fill();
    context.fillStyle = '#000';
    context.font = `bold ${1.4 * radius}px sans-serif`;
    context.fillText('!', x, y);
  }
  context.restore();
}

/** A box without a border, filled like the page or not at all: on the stage, an empty hole. */
export function blendsIntoPage(box: BoxCenterpiece, background: string): boolean {
  if (box.borderWidth > 0) return false;
  return box.bg === 'transparent' || box.bg.toLowerCase() === background.toLowerCase();
}

/**
 * A thin dashed line round `rect`, on the stage only: round a box that blends into the page, so the
 * user sees where it is, and along the trim.
 */
function drawDashedOutline(context: CanvasRenderingContext2D, scene: StageScene, rect: Rect): void {
  const line = 0.003 * Math.max(scene.page.width, scene.page.height);
  context.save();
  context.setLineDash([2 * line, 2 * line]);
  context.strokeStyle = BOX_OUTLINE_COLOUR;
  context.lineWidth = line;
  context.strokeRect(rect.x + line / 2, rect.y + line / 2, rect.w - line, rect.h - line);
  context.restore();
}

/**
 * Draws the photo framed in its cell; false when its thumbnail has not
 * loaded. Only the part inside the cell is drawn, taken from the matching
 * part of the thumbnail, which clips without the cost of a clipping path.
 */
function drawPhoto(
  context: CanvasRenderingContext2D,
  scene: StageScene,
  photo: DocPhoto,
  rect: Rect,
): boolean {
  const { dx, dy, dw, dh } = framePhoto(photo, rect, scene.fit);
  const image = scene.image(photo.id, dw * scene.pixelScale, dh * scene.pixelScale);
  if (image === undefined) return false;
  const left = Math.max(dx, rect.x);
  const top = Math.max(dy, rect.y);
  const right = Math.min(dx + dw, rect.x + rect.w);
  const bottom = Math.min(dy + dh, rect.y + rect.h);
  if (right > left && bottom > top) {
    const sx = image.width / dw;
    const sy = image.height / dh;
    context.drawImage(
      image.source,
      (left - dx) * sx,
      (top - dy) * sy,
      (right - left) * sx,
      (bottom - top) * sy,
      left,
      top,
      right - left,
      bottom - top,
    );
  }
  if (scene.showFaces && photo.faces.length > 0) drawFaces(context, photo, rect, dx, dy, dw, dh);
  return true;
}

function drawFaces(
  context: CanvasRenderingContext2D,
  photo: DocPhoto,
  rect: Rect,
  dx: number,
  dy: number,
  dw: number,
  dh: number,
): void {
  context.save();
  context.beginPath();
  context.rect(rect.x, rect.y, rect.w, rect.h);
  context.clip();
  context.lineWidth = 0.008 * Math.max(rect.w, rect.h);
  for (const face of photo.faces) {
    const padded = padFace(face);
    context.strokeStyle = FACE_COLOUR;
    context.strokeRect(dx + face.x * dw, dy + face.y * dh, face.w * dw, face.h * dh);
    context.strokeStyle = PADDED_FACE_COLOUR;
    context.strokeRect(dx + padded.x * dw, dy + padded.y * dh, padded.w * dw, padded.h * dh);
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
