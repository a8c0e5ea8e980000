// The page as the backend renders it: every visible cell with the part of its photo that shows,
// framed exactly as the stage draws it.
import { framePhoto, type Rect } from '../../../arrange';
import type { ExportCell, ExportSpec } from '../../../platform';
import { bleedPixels, pagePixelSize, type PixelSize } from '../../document/page-geometry';
import { doc } from '../../document/store';
import type { BoxCenterpiece, DocPhoto } from '../../document/types';
import { centreSlot, documentCells, photoInSlot } from '../../document/photo-operations';
import { renderBoxImage } from './box-image';

/** A sliver this thin or thinner is not worth a cell. */
const SMALLEST_VISIBLE = 0.5;

export type BoxRenderer = (box: BoxCenterpiece, rect: Rect) => string;

/** The box image fills the whole centre cell. */
function boxCell(box: BoxCenterpiece, rect: Rect, render: BoxRenderer): ExportCell {
  return {
    path: '',
    rot: 0,
    sx: 0,
    sy: 0,
    sw: Math.max(1, Math.round(rect.w)),
    sh: Math.max(1, Math.round(rect.h)),
    dx: rect.x,
    dy: rect.y,
    dw: rect.w,
    dh: rect.h,
    data: render(box, rect),
  };
}

/** The part of the framed photo inside its cell, or null when too little of it shows. */
export function photoCell(photo: DocPhoto, cell: Rect, projectFit: string): ExportCell | null {
  const { dx, dy, dw, dh } = framePhoto(photo, cell, projectFit);
  const left = Math.max(cell.x, dx);
  const top = Math.max(cell.y, dy);
  const visibleW = Math.min(cell.x + cell.w, dx + dw) - left;
  const visibleH = Math.min(cell.y + cell.h, dy + dh) - top;
  if (!(visibleW > SMALLEST_VISIBLE && visibleH > SMALLEST_VISIBLE)) return null;
  return {
    path: photo.path,
    rot: photo.rotation ?? 0,
    sx: ((left - dx) / dw) * photo.width,
    sy: ((top - dy) / dh) * photo.height,
    sw: (visibleW / dw) * photo.width,
    sh: (visibleH / dh) * photo.height,
    dx: left,
    dy: top,
    dw: visibleW,
    dh: visibleH,
  };
}

/** A cell within half a pixel of the page's edge touches it. */
const EDGE_TOLERANCE = 0.5;

/**
 * The cell on the page grown by `bleed`: moved in by the bleed and, on every side where it touches
 * the page's edge, reaching out to the bleed's edge, so its photo continues there.
 */
export function cellIntoBleed(rect: Rect, page: PixelSize, bleed: number): Rect {
  const left = rect.x <= EDGE_TOLERANCE ? 0 : rect.x + bleed;
  const top = rect.y <= EDGE_TOLERANCE ? 0 : rect.y + bleed;
  const right =
    rect.x + rect.w + bleed + (rect.x + rect.w >= page.width - EDGE_TOLERANCE ? bleed : 0);
  const bottom =
    rect.y + rect.h + bleed + (rect.y + rect.h >= page.height - EDGE_TOLERANCE ? bleed : 0);
  return { x: left, y: top, w: right - left, h: bottom - top };
}

/**
 * The whole page in output pixels, or null while nothing is arranged. With `printShop`, the page's
 * bleed and crop marks come along: the page grows by the bleed on every side, cells at its edges
 * reach into it (framed anew, their focus kept), the centre box only moves.
 */
export function buildExportSpec(
  renderBox: BoxRenderer = renderBoxImage,
  printShop = false,
): ExportSpec | null {
  if (doc.layout.plan === null) return null;
  const page = pagePixelSize(doc.page);
  const bleed = printShop ? bleedPixels(doc.page) : 0;
  const cropMarks = printShop && doc.page.cropMarks === true;
  const boxSlot = centreSlot();
  const box = doc.centerpiece?.kind === 'box' ? doc.centerpiece : null;
  const cells: ExportCell[] = [];
  documentCells().forEach((rect, slot) => {
    if (!rect) return;
    if (slot === boxSlot && box) {
      cells.push(boxCell(box, { ...rect, x: rect.x + bleed, y: rect.y + bleed }, renderBox));
      return;
    }
    const photo = photoInSlot(slot);
    const cell = photo && photoCell(photo, cellIntoBleed(rect, page, bleed), doc.style.fit);
    if (cell) cells.push(cell);
  });
  const spec: ExportSpec = {
    width: page.width + 2 * bleed,
    height: page.height + 2 * bleed,
    background: doc.style.background,
    dpi: doc.page.dpi,
    cells,
  };
  return bleed > 0 || cropMarks ? { ...spec, bleed, cropMarks } : spec;
}

/** The spec shrunk by `factor` (never enlarged): only the page size and destinations change. */
export function scaleSpec(spec: ExportSpec, factor: number): ExportSpec {
  if (factor >= 1) return spec;
  return {
    ...spec,
    width: Math.max(1, Math.round(spec.width * factor)),
    height: Math.max(1, Math.round(spec.height * factor)),
    cells: spec.cells.map((cell) => ({
      ...cell,
      dx: cell.dx * factor,
      dy: cell.dy * factor,
      dw: cell.dw * factor,
      dh: cell.dh * factor,
    })),
  };
}
