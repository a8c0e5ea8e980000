// One redraw of the stage: sizes the canvas for the view and the screen, then paints the
// document into it.
import { toRaw } from 'vue';
import type { Cell } from '../../../arrange';
import {
  contentRect,
  pagePixelSize,
  spacingAndMarginPx,
  validatePage,
} from '../../document/page-geometry';
import { softPrintCells } from '../../document/print-resolution';
import { doc, ui } from '../../document/store';
import { drawStage, type StageScene } from './draw-stage';
import type { ImageCache } from './image-cache';
import { stageGeometry } from './stage-geometry';
import type { ViewZoom } from './view-zoom';

export interface StageView extends ViewZoom {
  /** Client size of the preview area, CSS px. */
  width: number;
  height: number;
}

/** What the last drawing showed, for hit testing: cells in page pixels and CSS px per page px. */
export interface StageDrawing {
  cells: Cell[];
  scale: number;
}

/**
 * Redraws the document into `canvas` from the images in `images`, which the
 * caller has brought in line with the photos; null when the view has no room or the
 * page no size (the canvas then keeps its last picture). An invalid page
 * leaves actual size, and a selected cell that no longer exists is
 * deselected.
 */
export function renderStage(
  canvas: HTMLCanvasElement,
  view: StageView,
  images: ImageCache,
  devicePixelRatio: number,
  overlay?: StageScene['overlay'],
): StageDrawing | null {
  const page = pagePixelSize();
  if (view.actualSize && validatePage() !== null) view.actualSize = false;
  const geometry = stageGeometry(page, view, view.zoom, view.actualSize, devicePixelRatio);
  if (geometry === null) return null;

  // The document is read raw: a drawing reads thousands of fields, and what it depends on is
  // tracked by the caller.
  const raw = toRaw(doc);
  const style = toRaw(raw.style);
  canvas.style.width = `${geometry.cssWidth}px`;
  canvas.style.height = `${geometry.cssHeight}px`;
  if (canvas.width !== geometry.backingWidth) canvas.width = geometry.backingWidth;
  if (canvas.height !== geometry.backingHeight) canvas.height = geometry.backingHeight;
  const context = stageContext(canvas);
  if (context === null) return null;
  context.setTransform(geometry.drawScale, 0, 0, geometry.drawScale, 0, 0);
  // Photos come from copies at most twice their size on screen (the image cache), for which
  // plain bilinear filtering is enough and far cheaper than mipmapping.
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'low';

  const cells =
    drawStage(context, {
      page,
      background: style.background,
      layout: toRaw(raw.layout),
      inner: contentRect(),
      spacing: spacingAndMarginPx().spacing,
      centerScale: style.centerScale,
      photos: toRaw(raw.photos),
      fit: style.fit,
      centerpiece: toRaw(raw.centerpiece),
      selectedSlot: ui.selectedSlot,
      showFaces: ui.showFaces,
      pixelScale: geometry.drawScale,
      image: (id, width, height) => images.scaled(id, width, height),
      overlay,
      softSlots: new Set(softPrintCells().keys()),
      trimLine: (raw.page.bleedMm ?? 0) > 0,
    }) ?? [];
  if (ui.selectedSlot !== null && !cells[ui.selectedSlot]) ui.selectedSlot = null;
  return { cells, scale: geometry.scale };
}

/**
 * The stage canvas's context, kept in memory rather than on the graphics
 * card: a page of hundreds of small photos is many small image draws, several
 * times cheaper on the processor than through the accelerated path, which
 * on machines without a usable graphics card is emulated at great cost.
 */
export function stageContext(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  return canvas.getContext('2d', { willReadFrequently: true });
}

/**
 * Touches every document and view field the stage draws, so that a watcher
 * on this redraws on any of their changes.
 */
export function stageDependencies(view: StageView, imageLoads: number): unknown[] {
  const photoFields = doc.photos.map((p) => [
    p.id,
    p.thumb,
    p.width,
    p.height,
    p.focusX,
    p.focusY,
    p.zoom,
    p.manual,
    p.fit,
    p.faces.length,
    p.faces.map((f) => [f.x, f.y, f.w, f.h]),
  ]);
  return [
    photoFields,
    { ...doc.page },
    { ...doc.style },
    doc.centerpiece && {
      ...doc.centerpiece,
      text: doc.centerpiece.kind === 'box' && doc.centerpiece.text && { ...doc.centerpiece.text },
    },
    doc.layout.plan,
    [...doc.layout.assignment],
    [...doc.layout.lockedIds],
    ui.selectedSlot,
    ui.showFaces,
    view.width,
    view.height,
    view.zoom,
    view.actualSize,
    imageLoads,
  ];
}
