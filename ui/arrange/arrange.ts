import { assignByColour, assignWithLocks, type LockedCentres } from './assign';
import { PairScorer } from './pair-score';
import { photoShapedCandidate } from './photo-candidate';
import { makeCenterpiecePlan, makePlainPlan, planRects } from './plan';
import { mulberry32 } from './random';
import type {
  ArrangeInput,
  ArrangePhoto,
  ArrangeResult,
  Assignment,
  Cell,
  CandidateRange,
  Point,
  ScoredAssignment,
  ScoredCandidate,
} from './types';

/** Colour key of a photo that has none. */
const DEFAULT_COLOUR_KEY = 0.5;

export type ArrangeProgress = (current: number, total: number) => void;

/**
 * One arrangement run: `candidates` random plans from one seed, photos
 * assigned to each, the best score kept (the earliest of equal scores).
 * With `cellShapes` "photo" each plan is cut around its photos' shapes.
 * A pure function of its input; null only when no candidate is tried.
 */
export function arrange(input: ArrangeInput, progress?: ArrangeProgress): ArrangeResult | null {
  const best = arrangeCandidates(input, { first: 0, count: input.candidates }, progress);
  return best === null ? null : { plan: best.plan, assignment: best.assignment };
}

/**
 * Candidates `first` to `first + count - 1` of the run that `input` describes,
 * each exactly as the whole run makes it, and the best of them. Progress
 * counts within the range. Ranges of one run may be searched apart (on
 * several threads) and their bests merged with `bestCandidate`; the outcome
 * is then the whole run's.
 */
export function arrangeCandidates(
  input: ArrangeInput,
  range: CandidateRange,
  progress?: ArrangeProgress,
): ScoredCandidate | null {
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

  const first = Math.max(0, Math.floor(range.first));
  const end = Math.min(input.candidates, first + Math.max(0, Math.floor(range.count)));
  // The master generator only seeds the candidates, one draw each, so the
  // draws of the candidates before the range are made and dropped.
  const master = mulberry32(input.seed);
  for (let c = 0; c < first; c++) master();
  let best: ScoredCandidate | null = null;
  for (let c = first; c < end; c++) {
    const random = mulberry32(Math.floor(master() * 4294967295));
    let candidate: ScoredCandidate;
    if (input.cellShapes === 'photo') {
      const shaped = photoShapedCandidate(input, others, centres, key, random);
      candidate = { index: c, ...shaped };
    } else if (centerpiece !== null) {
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
      candidate = { index: c, score: bands.score, plan, assignment };
    } else {
      const plan = makePlainPlan(input.photos.length, inner, random);
      const { assignment, score } = assign(
        planRects(plan, inner, spacing, centerScale),
        input.photos,
      );
      candidate = { index: c, score, plan, assignment };
    }
    best = bestCandidate([best, candidate]);
    progress?.(c - first + 1, end - first);
  }
  return best;
}

/**
 * The highest-scoring candidate, the lowest index of equal scores: the same
 * choice as trying the candidates one after the other in index order.
 */
export function bestCandidate(
  candidates: readonly (ScoredCandidate | null)[],
): ScoredCandidate | null {
  let best: ScoredCandidate | null = null;
  for (const candidate of candidates) {
    if (candidate === null) continue;
    if (
      best === null ||
      candidate.score > best.score ||
      (candidate.score === best.score && candidate.index < best.index)
    )
      best = candidate;
  }
  return best;
}

/**
 * Cuts `candidates` into at most `parts` ranges of consecutive indices whose
 * sizes differ by at most one, larger ones first; never an empty range
 * unless there are no candidates at all (then one empty range).
 */
export function splitCandidates(candidates: number, parts: number): CandidateRange[] {
  const total = Math.max(0, Math.floor(candidates));
  const count = Math.max(1, Math.min(Math.floor(parts) || 1, total));
  const ranges: CandidateRange[] = [];
  let first = 0;
  for (let k = 0; k < count; k++) {
    const size = Math.floor(total / count) + (k < total % count ? 1 : 0);
    ranges.push({ first, count: size });
    first += size;
  }
  return ranges;
}

/** The first centre given for each locked photo. */
function centresById(list: ArrangeInput['lockedCentres']): LockedCentres {
  const centres = new Map<string, Point>();
  for (const { id, x, y } of list) if (!centres.has(id)) centres.set(id, { x, y });
  return centres;
}
