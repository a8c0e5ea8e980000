// Where and how large the page is drawn in the preview area, and how sharp the canvas is.
import type { PixelSize } from '../../document/page-geometry';

/** Room left round the page in the view, CSS px on each side. */
export const VIEW_PADDING = 24;

export interface StageGeometry {
  /** CSS pixels per page pixel. */
  scale: number;
  /** Canvas size on screen, CSS px. */
  cssWidth: number;
  cssHeight: number;
  /** Backing store size, device pixels. */
  backingWidth: number;
  backingHeight: number;
  /** Page pixels to backing pixels. */
  drawScale: number;
}

/**
 * The canvas for a page of `page` pixels in a view of `view` CSS pixels.
 * Below one CSS pixel per page pixel the backing store follows the device
 * pixel ratio so that the page stays sharp on HiDPI screens; at or above it
 * the page has no more detail to show. Null when nothing can be drawn (no
 * room in the view, or a page without a positive size).
 */
export function stageGeometry(
  page: PixelSize,
  view: PixelSize,
  zoom: number,
  actualSize: boolean,
  devicePixelRatio: number,
): StageGeometry | null {
  const availWidth = view.width - 2 * VIEW_PADDING;
  const availHeight = view.height - 2 * VIEW_PADDING;
  if (!(availWidth > 0 && availHeight > 0 && page.width > 0 && page.height > 0)) return null;
  const fit = Math.min(availWidth / page.width, availHeight / page.height);
  const scale = actualSize ? 1 : fit * zoom;
  const ratio = scale >= 1 ? 1 : devicePixelRatio > 0 ? devicePixelRatio : 1;
  const cssWidth = page.width * scale;
  const cssHeight = page.height * scale;
  return {
    scale,
    cssWidth,
    cssHeight,
    backingWidth: Math.max(1, Math.round(cssWidth * ratio)),
    backingHeight: Math.max(1, Math.round(cssHeight * ratio)),
    drawScale: ratio * scale,
  };
}
