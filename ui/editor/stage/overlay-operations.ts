// What the stage draws over the photos: detected faces, the highlights of a gesture or a drop with
// the floating preview of a carried photo, lock badges and the selection ring. All in page pixels.
import { framePhoto, padFace, type Cell, type Framing, type Point, type Rect } from '../../arrange';
import { isSlotLocked } from '../arrange-driver';
import type { PixelSize } from '../document/page-geometry';
import { ui } from '../document/store';
import type { DocPhoto } from '../document/types';
import type { StageInteraction } from './interaction-operations';
import { photoInSlot } from './operations';

export const STAGE_COLOURS = {
  emptyCell: '#3a3f48',
  face: 'rgba(255, 90, 90, 0.55)',
  paddedFace: 'rgba(90, 200, 255, 0.95)',
  lockBadge: 'rgba(0, 0, 0, 0.7)',
  selection: '#ffd166',
  dropFill: 'rgba(79, 140, 255, 0.28)',
  dropOutline: 'rgba(79, 140, 255, 0.95)',
  panSource: 'rgba(79, 140, 255, 0.7)',
  moveSource: 'rgba(255, 255, 255, 0.85)',
  floatingOutline: 'rgba(255, 255, 255, 0.9)',
} as const;

/** Line widths, as shares of the page's longer side (the face overlay: of the cell's). */
const SELECTION_LINE = 0.003;
const GESTURE_LINE = 0.004;
const FACE_LINE = 0.008;
/** The carried photo's preview: a square of this share of the page's shorter side. */
const FLOATING_SIZE = 0.18;
const FLOATING_OPACITY = 0.85;
export const LOCK_BADGE = '🔒';

export type OverlayContext = Pick<
  CanvasRenderingContext2D,
  | 'save'
  | 'restore'
  | 'beginPath'
  | 'rect'
  | 'clip'
  | 'fillRect'
  | 'strokeRect'
  | 'drawImage'
  | 'fillText'
  | 'setLineDash'
  | 'fillStyle'
  | 'strokeStyle'
  | 'lineWidth'
  | 'globalAlpha'
  | 'font'
  | 'textAlign'
  | 'textBaseline'
>;

function outline(context: OverlayContext, rect: Rect, width: number, colour: string): void {
  context.lineWidth = width;
  context.strokeStyle = colour;
  context.strokeRect(rect.x + width / 2, rect.y + width / 2, rect.w - width, rect.h - width);
}

/** Face boxes and their padded boxes over a photo drawn at `framing`, inside the cell's clip. */
export function drawFaceOverlay(
  context: OverlayContext,
  photo: DocPhoto,
  framing: Framing,
  cell: Rect,
): void {
  if (photo.faces.length === 0) return;
  context.lineWidth = FACE_LINE * Math.max(cell.w, cell.h);
  const place = (box: Rect) =>
    [
      framing.dx + box.x * framing.dw,
      framing.dy + box.y * framing.dh,
      box.w * framing.dw,
      box.h * framing.dh,
    ] as const;
  for (const face of photo.faces) {
    context.strokeStyle = STAGE_COLOURS.face;
    context.strokeRect(...place(face));
    context.strokeStyle = STAGE_COLOURS.paddedFace;
    context.strokeRect(...place(padFace(face)));
  }
}

/** The carried photo, framed to fill a square round the pointer. */
function drawFloatingPreview(
  context: OverlayContext,
  photo: DocPhoto,
  image: CanvasImageSource,
  pointer: Point,
  page: PixelSize,
  line: number,
): void {
  const side = FLOATING_SIZE * Math.min(page.width, page.height);
  const square = { x: pointer.x - side / 2, y: pointer.y - side / 2, w: side, h: side };
  const { dx, dy, dw, dh } = framePhoto(photo, square, 'cover');
  context.save();
  context.globalAlpha = FLOATING_OPACITY;
  context.beginPath();
  context.rect(square.x, square.y, side, side);
  context.clip();
  context.drawImage(image, dx, dy, dw, dh);
  context.restore();
  outline(context, square, line, STAGE_COLOURS.floatingOutline);
}

/**
 * The drop target, the gesture's source cell and, while a photo is carried, its floating preview.
 * `imageOf` gives a photo's loaded thumbnail, if any.
 */
export function drawGestureHighlights(
  context: OverlayContext,
  gesture: StageInteraction,
  cells: Cell[],
  page: PixelSize,
  imageOf: (photo: DocPhoto) => CanvasImageSource | undefined,
): void {
  const line = GESTURE_LINE * Math.max(page.width, page.height);
  const { source, target } = gesture;
  const carrying = gesture.mode === 'move' || gesture.trayDragOver;
  const targetCell = target === null ? null : cells[target];
  if (carrying && targetCell && target !== source) {
    context.fillStyle = STAGE_COLOURS.dropFill;
    context.fillRect(targetCell.x, targetCell.y, targetCell.w, targetCell.h);
    outline(context, targetCell, line, STAGE_COLOURS.dropOutline);
  }
  const sourceCell = source === null ? null : cells[source];
  if (source === null || !sourceCell) return;
  if (gesture.mode === 'pan') {
    outline(context, sourceCell, line, STAGE_COLOURS.panSource);
    return;
  }
  context.save();
  context.setLineDash([2 * line, 2 * line]);
  outline(context, sourceCell, line, STAGE_COLOURS.moveSource);
  context.restore();
  const photo = photoInSlot(source);
  const image = photo && imageOf(photo);
  if (gesture.pointer && photo && image)
    drawFloatingPreview(context, photo, image, gesture.pointer, page, line);
}

/** "🔒" in the top right corner of every locked cell, and the ring round the selected one. */
export function drawLocksAndSelection(
  context: OverlayContext,
  cells: Cell[],
  page: PixelSize,
): void {
  const line = SELECTION_LINE * Math.max(page.width, page.height);
  context.fillStyle = STAGE_COLOURS.lockBadge;
  context.textAlign = 'right';
  context.textBaseline = 'top';
  cells.forEach((cell, slot) => {
    if (!cell || !isSlotLocked(slot)) return;
    context.font = `${Math.max(14, 0.12 * Math.min(cell.w, cell.h))}px sans-serif`;
    context.fillText(LOCK_BADGE, cell.x + cell.w - line, cell.y + line);
  });
  const selected = ui.selectedSlot === null ? null : cells[ui.selectedSlot];
  if (selected) outline(context, selected, line, STAGE_COLOURS.selection);
}
