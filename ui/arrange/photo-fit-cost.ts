import type { LockedCentres } from './assign';
import type { ArrangeInput, ArrangePhoto, Cell, Rect } from './types';

// Weights of the parts of a photo-shaped candidate's cost, against the mean
// share of photo area cropped away.
const WORST_CROP_WEIGHT = 0.5;
/** On the standard deviation of the cells' log areas: a mosaic of even sizes looks calmer. */
const SIZE_SPREAD_WEIGHT = 0.02;
/** On locked photos' mean distance from where they were, in inner diagonals. */
const LOCK_DISTANCE_WEIGHT = 0.5;
/** On the share of photo pairs out of key order along the axis. */
const KEY_ORDER_WEIGHT = 0.2;
/**
 * On how far cells stray beyond a third or three times the median cell's area, and on how far
 * photos with faces fall behind the others in mean area (both as logs): fair sizes, people first.
 */
const FAIRNESS_WEIGHT = 1;
const FAIR_AREA_FACTOR = 3;
/** On how far cells stray beyond this factor off their photos' shapes (as a log). */
const SHAPE_LIMIT = 1.15;
const SHAPE_LIMIT_WEIGHT = 100;

export interface PlacedPhoto {
  photo: ArrangePhoto;
  cell: Cell;
}

/** Share of the photo's area that covering its cell cuts away: 0 for its exact shape. */
export function cropShare(photo: ArrangePhoto, cell: Cell): number {
  if (cell === null || !(cell.w > 0) || !(cell.h > 0)) return 1;
  const off = cell.w / cell.h / (photo.width / photo.height);
  return 1 - Math.min(off, 1 / off);
}

/** The cost of one photo-shaped candidate; lower is better. */
export function photoFitCost(
  placed: readonly PlacedPhoto[],
  input: ArrangeInput,
  centres: LockedCentres,
  key: (photo: ArrangePhoto) => number,
): number {
  if (placed.length === 0) return 0;
  let cropSum = 0;
  let worstCrop = 0;
  for (const { photo, cell } of placed) {
    const crop = cropShare(photo, cell);
    cropSum += crop;
    worstCrop = Math.max(worstCrop, crop);
  }
  let cost = cropSum / placed.length + WORST_CROP_WEIGHT * worstCrop;
  cost += SHAPE_LIMIT_WEIGHT * Math.max(0, Math.log(1 / (1 - worstCrop) / SHAPE_LIMIT));
  cost += SIZE_SPREAD_WEIGHT * logAreaSpread(placed);
  cost += FAIRNESS_WEIGHT * unfairness(placed);
  cost += LOCK_DISTANCE_WEIGHT * lockDistance(placed, input, centres);
  if (input.colourSort.enabled) {
    cost += KEY_ORDER_WEIGHT * outOfOrderShare(placed, input.colourSort.axis, key);
  }
  return cost;
}

function logAreaSpread(placed: readonly PlacedPhoto[]): number {
  const logs = placed.map(({ cell }) =>
    cell !== null && cell.w > 0 && cell.h > 0 ? Math.log(cell.w * cell.h) : 0,
  );
  const mean = logs.reduce((sum, value) => sum + value, 0) / logs.length;
  const variance = logs.reduce((sum, value) => sum + (value - mean) ** 2, 0) / logs.length;
  return Math.sqrt(variance);
}

function areaOf(cell: Cell): number {
  return cell !== null && cell.w > 0 && cell.h > 0 ? cell.w * cell.h : 0;
}

/**
 * How far the smallest and the largest cell stray beyond the fair range about the median, and
 * how far photos with faces fall behind the others in mean area, as logs; 0 when fair.
 */
export function unfairness(placed: readonly PlacedPhoto[]): number {
  const areas = placed.map(({ cell }) => areaOf(cell)).sort((a, b) => a - b);
  const middle = Math.floor(areas.length / 2);
  const median = areas.length % 2 === 1 ? areas[middle] : (areas[middle - 1] + areas[middle]) / 2;
  if (!(median > 0) || !(areas[0] > 0)) return 0;
  const limit = Math.log(FAIR_AREA_FACTOR);
  let total =
    Math.max(0, Math.log(median / areas[0]) - limit) +
    Math.max(0, Math.log(areas[areas.length - 1] / median) - limit);
  let faces = 0;
  let facesCount = 0;
  let others = 0;
  let othersCount = 0;
  for (const { photo, cell } of placed) {
    if (photo.faces.length > 0) {
      faces += areaOf(cell);
      facesCount++;
    } else {
      others += areaOf(cell);
      othersCount++;
    }
  }
  if (facesCount > 0 && othersCount > 0 && faces > 0) {
    total += Math.max(0, Math.log(others / othersCount / (faces / facesCount)));
  }
  return total;
}

function centreOf(cell: Rect): { x: number; y: number } {
  return { x: cell.x + cell.w / 2, y: cell.y + cell.h / 2 };
}

function lockDistance(
  placed: readonly PlacedPhoto[],
  input: ArrangeInput,
  centres: LockedCentres,
): number {
  const diagonal = Math.hypot(input.inner.w, input.inner.h);
  if (!(diagonal > 0) || centres.size === 0) return 0;
  const locked = new Set(input.lockedIds);
  let total = 0;
  let count = 0;
  for (const { photo, cell } of placed) {
    const centre = centres.get(photo.id);
    if (cell === null || centre === undefined || !locked.has(photo.id)) continue;
    const at = centreOf(cell);
    total += Math.hypot(at.x - centre.x, at.y - centre.y) / diagonal;
    count++;
  }
  return count === 0 ? 0 : total / count;
}

/** Share of photo pairs whose cells along the axis run against their keys. */
export function outOfOrderShare(
  placed: readonly PlacedPhoto[],
  axis: 'horizontal' | 'vertical',
  key: (photo: ArrangePhoto) => number,
): number {
  const items = placed
    .filter((item): item is { photo: ArrangePhoto; cell: Rect } => item.cell !== null)
    .map(({ photo, cell }) => {
      const { x, y } = centreOf(cell);
      return {
        key: key(photo),
        first: axis === 'vertical' ? y : x,
        second: axis === 'vertical' ? x : y,
      };
    });
  let pairs = 0;
  let against = 0;
  for (let i = 0; i < items.length; i++) {
    for (let j = i + 1; j < items.length; j++) {
      const p = items[i];
      const q = items[j];
      if (p.key === q.key) continue;
      pairs++;
      const along = p.first - q.first || p.second - q.second;
      if (p.key < q.key !== along < 0) against++;
    }
  }
  return pairs === 0 ? 0 : against / pairs;
}
