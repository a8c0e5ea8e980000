// Paints a centre box into any rectangle of a 2D canvas: the stage's view and the export's image.
import type { Rect } from '../../../arrange';
import type { BoxCenterpiece } from '../../document/types';
import { drawBoxText, type TextContext } from './box-text';

/** What drawing a box needs of a 2D context. */
export type BoxContext = TextContext &
  Pick<
    CanvasRenderingContext2D,
    | 'beginPath'
    | 'moveTo'
    | 'arcTo'
    | 'closePath'
    | 'rect'
    | 'fill'
    | 'stroke'
    | 'clip'
    | 'save'
    | 'restore'
    | 'strokeStyle'
    | 'lineWidth'
  >;

const DEFAULT_PADDING = 0.06;
const DEFAULT_BORDER_COLOUR = '#222222';

/** A rectangle with corners rounded by `radius`, at most half of either side and never below 0. */
export function roundedRectPath(
  context: BoxContext,
  x: number,
  y: number,
  w: number,
  h: number,
  radius: number,
): void {
  // The canvas refuses a negative arc radius, which a side of no length would give.
  const r = Math.max(0, Math.min(radius, w / 2, h / 2));
  context.beginPath();
  context.moveTo(x + r, y);
  context.arcTo(x + w, y, x + w, y + h, r);
  context.arcTo(x + w, y + h, x, y + h, r);
  context.arcTo(x, y + h, x, y, r);
  context.arcTo(x, y, x + w, y, r);
  context.closePath();
}

/**
 * Fill, border (its outer edge on the box's edge) and the text, clipped to the box. A box
 * without area (margins that leave the page no room) is not drawn.
 */
export function drawBox(context: BoxContext, box: BoxCenterpiece, rect: Rect): void {
  const { x, y, w, h } = rect;
  if (!(w > 0 && h > 0)) return;
  const short = Math.min(w, h);
  const radius = short * box.radius;
  const transparent = box.bg === 'transparent';
  if (!transparent) {
    roundedRectPath(context, x, y, w, h, radius);
    context.fillStyle = box.bg;
    context.fill();
  }
  const border = short * (box.borderWidth || 0);
  if (border > 0) {
    const half = border / 2;
    roundedRectPath(
      context,
      x + half,
      y + half,
      Math.max(0, w - border),
      Math.max(0, h - border),
      Math.max(0, radius - half),
    );
    context.lineWidth = border;
    context.strokeStyle = box.borderColor || DEFAULT_BORDER_COLOUR;
    context.stroke();
  }
  if (box.text) {
    context.save();
    if (transparent) {
      context.beginPath();
      context.rect(x, y, w, h);
    } else {
      roundedRectPath(context, x, y, w, h, radius);
    }
    context.clip();
    const inset = short * (box.padding ?? DEFAULT_PADDING) + border;
    drawBoxText(context, box.text, {
      x: x + inset,
      y: y + inset,
      w: Math.max(1, w - 2 * inset),
      h: Math.max(1, h - 2 * inset),
    });
    context.restore();
  }
}
