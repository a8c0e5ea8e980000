// The full-window preview's state. Each image URL is released exactly once: when the overlay
// closes, when a new preview replaces it, or at once when it arrives after the overlay closed.
import { reactive } from 'vue';
import { doc } from '../../document/store';
import { renderPreview, type PreviewResult } from './preview';

export interface PreviewOverlayState {
  open: boolean;
  /** The rendered page's object URL; null while rendering. */
  imageUrl: string | null;
  error: string | null;
  warning: string | null;
}

export const previewOverlay: PreviewOverlayState = reactive({
  open: false,
  imageUrl: null,
  error: null,
  warning: null,
});

/** Counts openings, so that a result for an earlier opening is recognised as stale. */
let opening = 0;

const PREVIEW_LARGEST_SIDE = 4096;

function releaseImage(): void {
  if (previewOverlay.imageUrl !== null) URL.revokeObjectURL(previewOverlay.imageUrl);
  previewOverlay.imageUrl = null;
}

/** The largest side worth rendering: the screen's in device pixels, at most 4096. */
export function previewSide(): number {
  const ratio = window.devicePixelRatio || 1;
  const screenSide = Math.max(window.screen.width, window.screen.height);
  return Math.min(PREVIEW_LARGEST_SIDE, Math.round(screenSide * ratio));
}

export async function openPreview(
  render: (side: number) => Promise<PreviewResult> = renderPreview,
): Promise<void> {
  const hasContent = doc.photos.length > 0 || doc.centerpiece?.kind === 'box';
  if (!hasContent || previewOverlay.open) return;
  previewOverlay.open = true;
  previewOverlay.error = null;
  previewOverlay.warning = null;
  releaseImage();
  const mine = ++opening;
  const result = await render(previewSide());
  if (mine !== opening || !previewOverlay.open) {
    if ('url' in result) URL.revokeObjectURL(result.url);
    return;
  }
  if ('error' in result) {
    previewOverlay.error = result.error;
  } else {
    previewOverlay.imageUrl = result.url;
    previewOverlay.warning = result.warning;
  }
}

export function closePreview(): void {
  previewOverlay.open = false;
  previewOverlay.error = null;
  previewOverlay.warning = null;
  releaseImage();
}
