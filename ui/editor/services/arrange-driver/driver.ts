// Starts arrangement runs from the document and stores their results in its layout. Runs are
// numbered by tokens and only the latest one's answers count. They go to the layout workers,
// created on first use; when those cannot be created or fail, the same search runs on the
// page's own thread.
import { toRaw } from 'vue';
import {
  arrange,
  planRects,
  type ArrangeInput,
  type ArrangePhoto,
  type ArrangeResult,
  type CenterpieceSpec,
  type Point,
  type Rect,
} from '../../../arrange';
import { contentRect, spacingAndMarginPx } from '../../document';
import { doc, ui } from '../../document/store';
import { PROGRESS_PHOTO_COUNT, candidateCount } from './candidates';
import { colourKey, readMissingColours } from './colour-keys';
import {
  LayoutWorkerPool,
  createModuleWorker,
  workerCountFor,
  type LayoutWorkerFactory,
} from './layout-workers';

const ARRANGING_LABEL = 'Arranging';

/**
 * How many more fresh seeds a shuffle tries when it comes back as the layout already shown; with
 * few photos a different seed often finds the same best grid, and the click would seem dead.
 */
const SHUFFLE_RETRIES = 4;

/** A fresh seed for a new shuffle. */
function randomSeed(): number {
  return Math.floor(Math.random() * 4294967295);
}

/** Stores a run's result in the document; clears "Arranging" even when there is none. */
export function applyArrangeResult(result: ArrangeResult | null): void {
  if (ui.progress?.label === ARRANGING_LABEL) ui.progress = null;
  if (result === null) return;
  doc.layout.plan = result.plan;
  doc.layout.assignment = result.assignment;
}

/** Whether a run's result would leave the page as it is: the same grid with the same photos. */
function showsAlready(result: ArrangeResult): boolean {
  const { plan, assignment } = toRaw(doc.layout);
  return (
    JSON.stringify(result.assignment) === JSON.stringify(assignment) &&
    JSON.stringify(result.plan) === JSON.stringify(plan)
  );
}

/**
 * Where each locked photo is shown now: the centre of its cell in the current
 * plan laid out in the given geometry, by photo id, in slot order.
 */
export function lockedCentresFor(
  inner: Rect,
  spacing: number,
  centerScale: number,
): Map<string, Point> {
  const centres = new Map<string, Point>();
  const { plan, assignment, lockedIds } = doc.layout;
  if (plan === null || lockedIds.length === 0) return centres;
  const locked = new Set(lockedIds);
  planRects(plan, inner, spacing, centerScale).forEach((rect, slot) => {
    const id = assignment[slot];
    if (rect === null || typeof id !== 'string' || !locked.has(id) || centres.has(id)) return;
    centres.set(id, { x: rect.x + rect.w / 2, y: rect.y + rect.h / 2 });
  });
  return centres;
}

/** The centre the next run makes room for; none for a photo centrepiece whose photo is gone. */
export function centerpieceSpec(): CenterpieceSpec | null {
  const centre = doc.centerpiece;
  if (centre === null) return null;
  if (centre.kind === 'box') return { aspect: centre.aspect, photoId: null };
  const photo = doc.photos.find((p) => p.id === centre.id);
  return photo === undefined ? null : { aspect: photo.width / photo.height, photoId: photo.id };
}

/** With cells shaped like their photos and photos locked, the layout whose locked cells stay. */
function keptLayout(): Pick<ArrangeInput, 'lockedLayout'> {
  const { plan, assignment, lockedIds, cellShapes } = toRaw(doc.layout);
  if (cellShapes !== 'photo' || plan === null || lockedIds.length === 0) return {};
  return { lockedLayout: { plan, assignment: [...assignment] } };
}

/** The photos as the engine needs them: plain copies without their thumbnails. */
function photosForRun(): ArrangePhoto[] {
  return toRaw(doc.photos).map((photo) => {
    const raw = toRaw(photo);
    return { ...raw, faces: raw.faces.map((face) => ({ ...toRaw(face) })), thumb: '' };
  });
}

export interface ArrangeDriverOptions {
  createWorker?: LayoutWorkerFactory;
  /** Processors to spread a run over; the machine's count when absent. */
  processors?: number;
}

/** The page's one arrangement driver: its token, its workers and whether progress shows. */
export class ArrangeDriver {
  private latestToken = 0;
  private showProgress = false;
  private pool: LayoutWorkerPool | null | 'failed' = null;
  /** The layout record the latest run was started for; undo or opening a project replaces it. */
  private runLayout: object | null = null;
  private readonly createWorker: LayoutWorkerFactory;
  private readonly processors: number | undefined;

  constructor(options: ArrangeDriverOptions = {}) {
    this.createWorker = options.createWorker ?? createModuleWorker;
    this.processors =
      options.processors ??
      (typeof navigator === 'undefined' ? undefined : navigator.hardwareConcurrency);
  }

  get token(): number {
    return this.latestToken;
  }

  /** The live workers, started on first use; none once they could not start or have failed. */
  arrangeWorker(): LayoutWorkerPool | null {
    if (this.pool === null) {
      this.pool =
        LayoutWorkerPool.start(this.createWorker, workerCountFor(this.processors), (unanswered) => {
          this.pool = 'failed';
          if (unanswered !== null && unanswered.token === this.latestToken)
            this.arrangeOnPage(unanswered.input);
        }) ?? 'failed';
    }
    return this.pool === 'failed' ? null : this.pool;
  }

  /**
   * Starts a new arrangement of the document's photos. Without a seed it is a new shuffle, which
   * differs from the layout shown whenever a few fresh seeds can find one that does.
   */
  rearrange(seed?: number): void {
    this.startRun(seed ?? randomSeed(), seed === undefined ? SHUFFLE_RETRIES : 0);
  }

  private startRun(seed: number, retriesLeft: number): void {
    const centerpiece = centerpieceSpec();
    const count = doc.photos.length;
    if (count === 0 && doc.centerpiece?.kind !== 'box') {
      // A run still under way would bring back the photos just removed.
      if (this.pool !== null && this.pool !== 'failed') this.pool.dropRun();
      applyArrangeResult(null);
      doc.layout.plan = null;
      doc.layout.assignment = [];
      return;
    }
    const inner = contentRect();
    const { spacing } = spacingAndMarginPx();
    const centerScale = doc.style.centerScale;
    if (doc.colourSort.enabled) {
      // This run goes on with the keys known now; a second one follows once the rest are read.
      void readMissingColours().then((read) => {
        if (read && doc.colourSort.enabled) this.rearrange();
      });
    }
    const input: ArrangeInput = {
      seed,
      candidates: candidateCount(count),
      photos: photosForRun(),
      colourKeys: Object.fromEntries(doc.photos.map((photo) => [photo.id, colourKey(photo.thumb)])),
      inner,
      spacing,
      centerScale,
      centerpiece,
      lockedIds: [...doc.layout.lockedIds],
      lockedCentres: [...lockedCentresFor(inner, spacing, centerScale)].map(([id, { x, y }]) => ({
        id,
        x,
        y,
      })),
      colourSort: { enabled: doc.colourSort.enabled, axis: doc.colourSort.axis },
      cellShapes: doc.layout.cellShapes,
      ...keptLayout(),
    };
    const token = ++this.latestToken;
    this.runLayout = toRaw(doc.layout);
    this.showProgress = count > PROGRESS_PHOTO_COUNT;
    const pool = this.arrangeWorker();
    if (pool === null) {
      this.arrangeOnPage(input, retriesLeft);
      return;
    }
    if (this.showProgress)
      ui.progress = { label: ARRANGING_LABEL, current: 0, total: input.candidates, detail: '' };
    pool.post(token, input, {
      progress: (current, total) => {
        if (this.showProgress && token === this.latestToken)
          ui.progress = { label: ARRANGING_LABEL, current, total, detail: '' };
      },
      result: (result) => {
        if (token === this.latestToken) this.finishRun(result, retriesLeft);
      },
    });
  }

  /** The search on the page's thread, without progress. "Arranging" never outlives it. */
  private arrangeOnPage(input: ArrangeInput, retriesLeft = 0): void {
    let result: ArrangeResult | null = null;
    try {
      result = arrange(input);
    } finally {
      this.finishRun(result, retriesLeft);
    }
  }

  /** Applies the latest run's result, or shuffles again when it would change nothing. */
  private finishRun(result: ArrangeResult | null, retriesLeft: number): void {
    const sameDocument = toRaw(doc.layout) === this.runLayout;
    if (retriesLeft > 0 && sameDocument && result !== null && showsAlready(result)) {
      this.startRun(randomSeed(), retriesLeft - 1);
      return;
    }
    this.applyToSameDocument(result);
  }

  /** A layout made for a document that has since been replaced as a whole is not applied. */
  private applyToSameDocument(result: ArrangeResult | null): void {
    applyArrangeResult(toRaw(doc.layout) === this.runLayout ? result : null);
  }
}
