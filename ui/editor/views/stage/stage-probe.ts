// Lets the automation build's test scripts and benchmarks reach the editor: the document, the
// arrange driver and timed redraws. Nothing is exposed in the shipped program.
import { rearrange } from '../../services/arrange-driver';
import { doc, ui } from '../../document/store';

export interface StageProbe {
  doc: typeof doc;
  ui: typeof ui;
  rearrange: typeof rearrange;
  /** Redraws now and returns how long it took, ms, including the canvas finishing its work. */
  redraw(): number;
  /** Thumbnails still loading into the stage's image cache. */
  pendingImages(): number;
  /** performance.now() at the end of the last drawing that showed an arranged page. */
  lastDrawnAt: number;
}

declare global {
  interface Window {
    tavoluxStage?: StageProbe;
  }
}

/** Installs the probe in automation builds; returns its removal. */
export function installStageProbe(redraw: () => void, pendingImages: () => number): () => void {
  if (!window.__tavoluxAutomation) return () => {};
  window.tavoluxStage = {
    doc,
    ui,
    rearrange,
    lastDrawnAt: 0,
    pendingImages,
    redraw() {
      const start = performance.now();
      redraw();
      return performance.now() - start;
    },
  };
  return () => {
    delete window.tavoluxStage;
  };
}

/** Notes a drawing of an arranged page, for timing arrangements up to the drawn mosaic. */
export function noteDrawn(): void {
  if (window.tavoluxStage) window.tavoluxStage.lastDrawnAt = performance.now();
}
