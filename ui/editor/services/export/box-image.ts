// The centre box as an opaque PNG for the backend, at the cell's full output size.
import type { Rect } from '../../../arrange';
import { drawBox } from '../box-drawing/draw-box';
import { doc } from '../../document/store';
import type { BoxCenterpiece } from '../../document/types';

/** Base64 PNG of the box on the page background, or "" when the page cannot draw. */
export function renderBoxImage(box: BoxCenterpiece, rect: Rect): string {
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.round(rect.w));
  canvas.height = Math.max(1, Math.round(rect.h));
  const context = canvas.getContext('2d');
  if (context === null) return '';
  context.fillStyle = doc.style.background;
  context.fillRect(0, 0, canvas.width, canvas.height);
  drawBox(context, box, { x: 0, y: 0, w: canvas.width, h: canvas.height });
  const url = canvas.toDataURL('image/png');
  return url.slice(url.indexOf(',') + 1);
}
