import { solveAssignmentFlat } from './hungarian';
import { ASPECT_WEIGHT, PairScorer } from './pair-score';
import type {
  ArrangePhoto,
  Assignment,
  Cell,
  ColourAxis,
  Point,
  Rect,
  ScoredAssignment,
} from './types';

export type LockedCentres = ReadonlyMap<string, Point>;

/**
 * Minimum-cost matching of photos to as many cells: cost favours kept faces
 * and matching shapes; the score counts only the kept faces.
 */
export function assignByCost(
  cells: readonly Rect[],
  photos: readonly ArrangePhoto[],
  scorer: PairScorer = new PairScorer(),
): ScoredAssignment {
  const n = photos.length;
  if (cells.length !== n) throw new RangeError(`${n} photos cannot fill ${cells.length} cells`);
  const { costs, coverages } = scorer.costMatrix(photos, cells);
  const columnOfRow = solveAssignmentFlat(costs, n);
  const assignment: Assignment = new Array<string | null>(n).fill(null);
  let score = 0;
  for (let i = 0; i < n; i++) {
    const j = columnOfRow[i];
    assignment[j] = photos[i].id;
    score += coverages[i * n + j];
  }
  return { assignment, score };
}

/** The free cell whose centre is nearest to the point; the lowest index of equal distances; -1 if none. */
export function nearestFreeCell(
  cells: readonly Cell[],
  used: ReadonlySet<number>,
  point: Point,
): number {
  let best = -1;
  let bestDistance = Infinity;
  cells.forEach((cell, index) => {
    if (cell === null || used.has(index)) return;
    const dx = cell.x + cell.w / 2 - point.x;
    const dy = cell.y + cell.h / 2 - point.y;
    const distance = dx * dx + dy * dy;
    if (best === -1 ? distance <= bestDistance : distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  });
  return best;
}

interface Placement {
  assignment: Assignment;
  taken: Set<number>;
  remaining: ArrangePhoto[];
  score: number;
}

/**
 * Puts each locked photo, in lock order, into the free cell nearest to its
 * previous centre. `gain` scores one placement. A photo locked twice is
 * placed once.
 */
function placeLocked(
  cells: readonly Cell[],
  photos: readonly ArrangePhoto[],
  lockedIds: readonly string[],
  centres: LockedCentres,
  gain: (photo: ArrangePhoto, cell: Rect) => number,
): Placement {
  const byId = new Map<string, ArrangePhoto>();
  for (const photo of photos) if (!byId.has(photo.id)) byId.set(photo.id, photo);
  const assignment: Assignment = new Array<string | null>(cells.length).fill(null);
  const taken = new Set<number>();
  const placed = new Set<ArrangePhoto>();
  let score = 0;
  for (const id of lockedIds) {
    const photo = byId.get(id);
    const centre = centres.get(id);
    if (photo === undefined || centre === undefined || placed.has(photo)) continue;
    const k = nearestFreeCell(cells, taken, centre);
    if (k === -1) continue;
    const cell = cells[k] as Rect;
    assignment[k] = photo.id;
    taken.add(k);
    placed.add(photo);
    score += gain(photo, cell);
  }
  const remaining = photos.filter((photo) => !placed.has(photo));
  return { assignment, taken, remaining, score };
}

function freeCells(cells: readonly Cell[], taken: ReadonlySet<number>): number[] {
  const free: number[] = [];
  cells.forEach((cell, index) => {
    if (cell !== null && !taken.has(index)) free.push(index);
  });
  return free;
}

/** Locked photos near their previous places, the rest by minimum-cost matching. */
export function assignWithLocks(
  cells: readonly Cell[],
  photos: readonly ArrangePhoto[],
  lockedIds: readonly string[],
  centres: LockedCentres,
  scorer: PairScorer = new PairScorer(),
): ScoredAssignment {
  const placement = placeLocked(cells, photos, lockedIds, centres, (photo, cell) =>
    scorer.coverage(photo, cell),
  );
  const { assignment, remaining } = placement;
  let score = placement.score;
  const free = freeCells(cells, placement.taken);
  if (free.length > 0 && remaining.length > 0) {
    const matched = assignByCost(
      free.map((index) => cells[index] as Rect),
      remaining,
      scorer,
    );
    matched.assignment.forEach((id, j) => {
      assignment[free[j]] = id;
    });
    score += matched.score;
  }
  return { assignment, score };
}

/**
 * Locked photos near their previous places, the rest in key order across
 * ("horizontal": by column, top to bottom within one) or down the page.
 */
export function assignByColour(
  cells: readonly Cell[],
  photos: readonly ArrangePhoto[],
  lockedIds: readonly string[],
  centres: LockedCentres,
  axis: ColourAxis,
  key: (photo: ArrangePhoto) => number,
  scorer: PairScorer = new PairScorer(),
): ScoredAssignment {
  const gain = (photo: ArrangePhoto, cell: Rect): number =>
    scorer.coverage(photo, cell) - ASPECT_WEIGHT * scorer.penalty(photo, cell);
  const placement = placeLocked(cells, photos, lockedIds, centres, gain);
  const { assignment } = placement;
  let score = placement.score;

  const free = freeCells(cells, placement.taken).map((index) => {
    const cell = cells[index] as Rect;
    const x = cell.x + cell.w / 2;
    const y = cell.y + cell.h / 2;
    return axis === 'vertical' ? { index, first: y, second: x } : { index, first: x, second: y };
  });
  // Array sort is stable, so equal centres keep index order and equal keys input order.
  free.sort((a, b) => compare(a.first, b.first) || compare(a.second, b.second));
  const ordered = placement.remaining.map((photo) => ({ photo, key: key(photo) }));
  ordered.sort((a, b) => compare(a.key, b.key));

  const pairs = Math.min(free.length, ordered.length);
  for (let i = 0; i < pairs; i++) {
    const { photo } = ordered[i];
    const { index } = free[i];
    assignment[index] = photo.id;
    score += gain(photo, cells[index] as Rect);
  }
  return { assignment, score };
}

function compare(a: number, b: number): number {
  return a < b ? -1 : a > b ? 1 : 0;
}
