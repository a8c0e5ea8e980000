import { aspectPenalty, prepareFaces, preparedCoverage, type PreparedFaces } from './framing';
import type { FramedPhoto, Rect } from './types';

/** Weight of the shape mismatch in assignment costs and colour-sort scores. */
export const ASPECT_WEIGHT = 0.08;

/**
 * Penalty of any photo in a cell without area (a page whose margins or
 * spacing leave no room). It keeps the matching finite and stays above the
 * largest penalty a real cell can give (|ln| of a double ratio is below 1500).
 */
const UNUSABLE_CELL_PENALTY = 1e4;

/** A cell that can show something: positive, finite width and height. */
export function isUsableCell(cell: Rect): boolean {
  return cell.w > 0 && cell.h > 0 && cell.w < Infinity && cell.h < Infinity;
}

/**
 * Face coverage and aspect penalty of photo-cell pairs, always finite: a cell
 * without area covers no face (0) and fits no shape. Photos' face geometry is
 * prepared once per scorer, so one scorer serves a whole run.
 */
export class PairScorer {
  private readonly prepared = new Map<FramedPhoto, PreparedFaces | null>();
  private costs = new Float64Array(0);
  private coverages = new Float64Array(0);

  facesOf(photo: FramedPhoto): PreparedFaces | null {
    let faces = this.prepared.get(photo);
    if (faces === undefined) {
      faces = prepareFaces(photo);
      this.prepared.set(photo, faces);
    }
    return faces;
  }

  coverage(photo: FramedPhoto, cell: Rect): number {
    return this.coverageWith(photo, this.facesOf(photo), cell);
  }

  penalty(photo: FramedPhoto, cell: Rect): number {
    if (!isUsableCell(cell)) return UNUSABLE_CELL_PENALTY;
    const penalty = aspectPenalty(photo, cell);
    return Number.isFinite(penalty) ? penalty : UNUSABLE_CELL_PENALTY;
  }

  /**
   * Fills the n × n cost matrix (row per photo, column per cell) with
   * 1 - coverage + weight × penalty and keeps the coverages alongside.
   * Both arrays are reused by the next call. The penalties depend only on
   * the photo's shape, so each distinct shape's row of penalties is worked
   * out once, and photos without faces of one shape share one row of costs.
   */
  costMatrix(
    photos: readonly FramedPhoto[],
    cells: readonly Rect[],
  ): { costs: Float64Array; coverages: Float64Array } {
    const n = photos.length;
    if (this.costs.length < n * n) {
      this.costs = new Float64Array(n * n);
      this.coverages = new Float64Array(n * n);
    }
    const costs = this.costs;
    const coverages = this.coverages;
    const penaltyRows = new Map<number, Float64Array>();
    const facelessRows = new Map<number, number>(); // shape → the first faceless photo's row
    for (let i = 0; i < n; i++) {
      const photo = photos[i];
      const shape = photo.width / photo.height;
      const faces = this.facesOf(photo);
      const start = i * n;
      if (faces === null) {
        const first = facelessRows.get(shape);
        if (first !== undefined) {
          costs.copyWithin(start, first * n, first * n + n);
          coverages.copyWithin(start, first * n, first * n + n);
          continue;
        }
        facelessRows.set(shape, i);
      }
      let penalties = penaltyRows.get(shape);
      if (penalties === undefined) {
        penalties = new Float64Array(n);
        for (let j = 0; j < n; j++) penalties[j] = this.penalty(photo, cells[j]);
        penaltyRows.set(shape, penalties);
      }
      for (let j = 0; j < n; j++) {
        const coverage = this.coverageWith(photo, faces, cells[j]);
        coverages[start + j] = coverage;
        costs[start + j] = 1 - coverage + ASPECT_WEIGHT * penalties[j];
      }
    }
    return { costs, coverages };
  }

  private coverageWith(photo: FramedPhoto, faces: PreparedFaces | null, cell: Rect): number {
    if (!isUsableCell(cell)) return 0;
    if (faces === null) return 1;
    const coverage = preparedCoverage(photo, faces, cell);
    return Number.isFinite(coverage) ? coverage : 0;
  }
}
