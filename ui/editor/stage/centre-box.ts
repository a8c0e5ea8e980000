// The stage's picture of a centre box. A plain fill in the box colour stands in until the box
// drawing of the centrepiece module is in place.
import type { Rect } from '../../arrange';
import type { BoxCenterpiece } from '../document/types';

export function drawCentreBox(
  context: CanvasRenderingContext2D,
  box: BoxCenterpiece,
  rect: Rect,
): void {
  if (box.bg === 'transparent') return;
  context.fillStyle = box.bg;
  context.fillRect(rect.x, rect.y, rect.w, rect.h);
}
