import { assignByColour, assignWithLocks, type LockedCentres } from './assign';
import { PairScorer } from './pair-score';
import { makeCenterpiecePlan, makePlainPlan, planRects } from './plan';
import { mulberry32 } from './random';
import type {
  ArrangeInput,
  ArrangePhoto,
  ArrangeResult,
  Assignment,
  Cell,
  Point,
  ScoredAssignment,
} from './types';

/** Colour key of a photo that has none. */
const DEFAULT_COLOUR_KEY = 0.5;

export type ArrangeProgress = (current: number, total: number) => void;

/**
 * One arrangement run: `candidates` random plans from one seed, photos
 * assigned to each, the best score kept (the earliest of equal scores).
 * A pure function of its input; null only when no candidate is tried.
 */
export function arrange(input: ArrangeInput, progress?: ArrangeProgress): ArrangeResult | null {
  const { inner, spacing, centerScale, centerpiece, lockedIds } = input;
  const centres = centresById(input.lockedCentres);
  const scorer = new PairScorer();
  const key = (photo: ArrangePhoto): number => {
    const value = Object.prototype.hasOwnProperty.call(input.colourKeys, photo.id)
      ? input.colourKeys[photo.id]
      : undefined;
    return typeof value === 'number' && !Number.isNaN(value) ? value : DEFAULT_COLOUR_KEY;
  };
  const assign = (cells: Cell[], photos: ArrangePhoto[]): ScoredAssignment =>
    input.colourSort.enabled
      ? assignByColour(cells, photos, lockedIds, centres, input.colourSort.axis, key, scorer)
      : assignWithLocks(cells, photos, lockedIds, centres, scorer);
  const centrePhotoId = centerpiece?.photoId ?? null;
  const others =
    centrePhotoId === null
      ? input.photos
      : input.photos.filter((photo) => photo.id !== centrePhotoId);

  const master = mulberry32(input.seed);
  let best: (ArrangeResult & { score: number }) | null = null;
  for (let c = 0; c < input.candidates; c++) {
    const random = mulberry32(Math.floor(master() * 4294967295));
    let candidate: ArrangeResult & { score: number };
    if (centerpiece !== null) {
      const plan = makeCenterpiecePlan(
        others.length,
        centerpiece.aspect,
        centerScale,
        inner,
        spacing,
        random,
      );
      const cells = planRects(plan, inner, spacing, centerScale).slice(0, plan.centerpieceSlot);
      const bands: ScoredAssignment =
        others.length > 0 ? assign(cells, others) : { assignment: [], score: 0 };
      const assignment: Assignment = new Array<string | null>(plan.slotCount).fill(null);
      bands.assignment.forEach((id, slot) => {
        assignment[slot] = id;
      });
      assignment[plan.centerpieceSlot] = centrePhotoId ?? '';
      candidate = { plan, assignment, score: bands.score };
    } else {
      const plan = makePlainPlan(input.photos.length, inner, random);
      const { assignment, score } = assign(
        planRects(plan, inner, spacing, centerScale),
        input.photos,
      );
      candidate = { plan, assignment, score };
    }
    if (best === null || candidate.score > best.score) best = candidate;
    progress?.(c + 1, input.candidates);
  }
  return best === null ? null : { plan: best.plan, assignment: best.assignment };
}

/** The first centre given for each locked photo. */
function centresById(list: ArrangeInput['lockedCentres']): LockedCentres {
  const centres = new Map<string, Point>();
  for (const { id, x, y } of list) if (!centres.has(id)) centres.set(id, { x, y });
  return centres;
}
