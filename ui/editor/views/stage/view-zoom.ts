// The stage's view zoom: how large the page is drawn, relative to fitting it into the view, or
// one page pixel per CSS pixel ("actual size").

export const VIEW_ZOOM_LIMITS = { min: 0.35, max: 5 } as const;
/** Factor of one press of "+" or "−". */
export const VIEW_ZOOM_BUTTON_STEP = 1.25;

export interface ViewZoom {
  zoom: number;
  actualSize: boolean;
}

export function clampViewZoom(zoom: number): number {
  return Math.min(VIEW_ZOOM_LIMITS.max, Math.max(VIEW_ZOOM_LIMITS.min, zoom));
}

/** Scales the fitted view by `factor`, leaving actual size. */
export function zoomViewBy(view: ViewZoom, factor: number): void {
  view.actualSize = false;
  view.zoom = clampViewZoom(view.zoom * factor);
}

export function fitPage(view: ViewZoom): void {
  view.actualSize = false;
  view.zoom = 1;
}

export function showActualSize(view: ViewZoom): void {
  view.actualSize = true;
}
