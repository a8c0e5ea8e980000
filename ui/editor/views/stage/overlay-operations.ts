// What the stage draws over the photos while the user carries or pans one: the drop target, the
// gesture's source cell and the floating preview of a carried photo. All in page pixels.
import { framePhoto, type Cell, type Point, type Rect } from '../../../arrange';
import type { PixelSize } from '../../document/page-geometry';
import type { DocPhoto } from '../../document/types';
import type { StageInteraction } from './interaction-operations';
import { photoInSlot } from '../../document/photo-operations';

const GESTURE_COLOURS = {
  dropFill: 'rgba(79, 140, 255, 0.28)',
  dropOutline: 'rgba(79, 140, 255, 0.95)',
  panSource: 'rgba(79, 140, 255, 0.7)',
  moveSource: 'rgba(255, 255, 255, 0.85)',
  floatingOutline: 'rgba(255, 255, 255, 0.9)',
} as const;

/** Line width, as a share of the page's longer side. */
const GESTURE_LINE = 0.004;
/** The carried photo's preview: a square of this share of the page's shorter side. */
const FLOATING_SIZE = 0.18;
const FLOATING_OPACITY = 0.85;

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
  | 'setLineDash'
  | 'fillStyle'
  | 'strokeStyle'
  | 'lineWidth'
  | 'globalAlpha'
>;

function outline(context: OverlayContext, rect: Rect, width: number, colour: string): void {
  context.lineWidth = width;
  context.strokeStyle = colour;
  context.strokeRect(rect.x + width / 2, rect.y + width / 2, rect.w - width, rect.h - width);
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
  outline(context, square, line, GESTURE_COLOURS.floatingOutline);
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
    context.fillStyle = GESTURE_COLOURS.dropFill;
    context.fillRect(targetCell.x, targetCell.y, targetCell.w, targetCell.h);
    outline(context, targetCell, line, GESTURE_COLOURS.dropOutline);
  }
  const sourceCell = source === null ? null : cells[source];
  if (source === null || !sourceCell) return;
  if (gesture.mode === 'pan') {
    outline(context, sourceCell, line, GESTURE_COLOURS.panSource);
    return;
  }
  context.save();
  context.setLineDash([2 * line, 2 * line]);
  outline(context, sourceCell, line, GESTURE_COLOURS.moveSource);
  context.restore();
  const photo = photoInSlot(source);
  const image = photo && imageOf(photo);
  if (gesture.pointer && photo && image)
    drawFloatingPreview(context, photo, image, gesture.pointer, page, line);
}
