import { forEachLeafArea } from './area-balance';
import { combinedWidth, fitLeaf, fitSplit, type FitNode, type WidthFunction } from './fitted-tree';
import type { Random } from './random';

/** Bands sharing at most this many photos have their photos chosen by shape, not by chance. */
export const SMALL_BAND = 4;

/** Only the most common shapes are combined; rarer ones are left to the random cuts. */
const MOST_SHAPES = 8;

/** Photos whose aspects differ by less than this factor count as one shape. */
const SAME_SHAPE = 0.005;

/** Fills within this (|ln| of the width ratio) of the best one count as equally good. */
const AS_GOOD = 0.01;
/** Fills whose worst cell is within this (|ln| of the area ratio) of the evenest count as even. */
const AS_EVEN = 0.1;

/** The counts of photos fair to a band, and the page's mean cell area its cells should come near. */
export interface FairSizes {
  least: number;
  most: number;
  cellArea: number;
}

/** A tree over shapes: a shape's index, or two parts side by side or stacked. */
type Recipe = number | { orient: 'row' | 'col'; a: Recipe; b: Recipe };

interface Arrangement extends WidthFunction {
  /** How many photos of each shape it takes. */
  counts: readonly number[];
  size: number;
  recipe: Recipe;
}

/**
 * Every way of filling a band with one to `SMALL_BAND` photos of the common shapes among a
 * candidate's photos: each choice of shapes, each tree over them. Built once per candidate,
 * then searched for each small band.
 */
export class SmallBandCatalog {
  private readonly shapes: number[];
  private readonly shapeOf: number[];
  private readonly arrangements: Arrangement[] = [];
  private readonly fits = new Map<string, { arrangement: Arrangement; error: number }[]>();

  constructor(
    private readonly aspects: readonly number[],
    private readonly spacing: number,
  ) {
    const byShape = new Map<number, { aspect: number; count: number }>();
    this.shapeOf = aspects.map(() => -1);
    const keys = aspects.map((aspect) => Math.round(Math.log(aspect) / SAME_SHAPE));
    keys.forEach((key, i) => {
      if (!Number.isFinite(key)) return;
      const entry = byShape.get(key) ?? { aspect: aspects[i], count: 0 };
      entry.count++;
      byShape.set(key, entry);
    });
    const common = [...byShape.entries()]
      .sort(([k1, p], [k2, q]) => q.count - p.count || k1 - k2)
      .slice(0, MOST_SHAPES);
    this.shapes = common.map(([, { aspect }]) => aspect);
    const index = new Map(common.map(([key], i) => [key, i]));
    keys.forEach((key, i) => {
      this.shapeOf[i] = index.get(key) ?? -1;
    });
    this.build();
  }

  /**
   * Takes the photos for a band of `room.w` × `room.h` out of `pool` (photo indices, taken in
   * their order there) and returns them with their tree: the choice of one to `most` photos
   * (and from `fair.least` to `fair.most` when given) whose tree comes closest to the band's
   * shape, preferring, among fills about as good, cells nearest `fair.cellArea` (the page's mean
   * cell), then a count near `share`, then any at random. Null when no photo of a common shape
   * is left.
   */
  pick(
    pool: number[],
    room: { w: number; h: number },
    share: number,
    most: number,
    random: Random,
    fair?: FairSizes,
  ): { items: number[]; tree: FitNode } | null {
    const left = this.shapes.map(() => 0);
    for (const photo of pool) if (this.shapeOf[photo] >= 0) left[this.shapeOf[photo]]++;
    const takes = (arrangement: Arrangement): boolean =>
      arrangement.size <= most &&
      (fair === undefined || (arrangement.size >= fair.least && arrangement.size <= fair.most)) &&
      arrangement.counts.every((count, s) => count <= left[s]);
    const good: Arrangement[] = [];
    let best = Infinity;
    for (const { arrangement, error } of this.fitsFor(room)) {
      if (error > best + AS_GOOD) break;
      if (!takes(arrangement)) continue;
      best = Math.min(best, error);
      good.push(arrangement);
    }
    if (good.length === 0) return null;
    let even = good;
    if (fair !== undefined) {
      const offs = good.map((arrangement) => this.worstAreaOff(arrangement, room, fair.cellArea));
      const least = Math.min(...offs);
      even = good.filter((_, i) => offs[i] <= least + AS_EVEN);
    }
    const distance = (arrangement: Arrangement) => Math.abs(arrangement.size - share);
    const nearest = Math.min(...even.map(distance));
    const closest = even.filter((arrangement) => distance(arrangement) === nearest);
    return this.take(closest[Math.floor(random() * closest.length)].recipe, pool);
  }

  /** How far (|ln|) the arrangement's cells in the band stray at worst from `cellArea`. */
  private worstAreaOff(
    arrangement: Arrangement,
    room: { w: number; h: number },
    cellArea: number,
  ): number {
    const grow = (part: Recipe): FitNode =>
      typeof part === 'number'
        ? fitLeaf(part, this.shapes[part])
        : fitSplit(part.orient, grow(part.a), grow(part.b), this.spacing);
    let worst = 0;
    forEachLeafArea(grow(arrangement.recipe), room.w, room.h, this.spacing, (_, area) => {
      worst = Math.max(worst, Math.abs(Math.log(Math.max(area, 1e-12) / cellArea)));
    });
    return worst;
  }

  /** Every arrangement with its error in a band of this size, closest first; kept per size. */
  private fitsFor(room: { w: number; h: number }): { arrangement: Arrangement; error: number }[] {
    const key = `${room.w} ${room.h}`;
    const known = this.fits.get(key);
    if (known !== undefined) return known;
    const fits = this.arrangements
      .map((arrangement) => {
        const natural = arrangement.A * room.h + arrangement.B;
        const error = natural > 0 ? Math.abs(Math.log(natural / room.w)) : Infinity;
        return { arrangement, error };
      })
      .sort((p, q) => p.error - q.error);
    this.fits.set(key, fits);
    return fits;
  }

  /** Builds the recipe's tree with the first photos of each shape in `pool`, removing them. */
  private take(recipe: Recipe, pool: number[]): { items: number[]; tree: FitNode } {
    const items: number[] = [];
    const grow = (part: Recipe): FitNode => {
      if (typeof part === 'number') {
        const at = pool.findIndex((photo) => this.shapeOf[photo] === part);
        const [photo] = pool.splice(at, 1);
        items.push(photo);
        return fitLeaf(photo, this.aspects[photo]);
      }
      return fitSplit(part.orient, grow(part.a), grow(part.b), this.spacing);
    };
    const tree = grow(recipe);
    return { items, tree };
  }

  /** Lists every arrangement of up to `SMALL_BAND` photos, one per distinct width function. */
  private build(): void {
    const { spacing } = this;
    const m = this.shapes.length;
    const memo = new Map<string, Arrangement[]>();
    const ofCounts = (counts: number[]): Arrangement[] => {
      const key = counts.join(',');
      const known = memo.get(key);
      if (known) return known;
      const size = counts.reduce((sum, count) => sum + count, 0);
      const found = new Map<string, Arrangement>();
      if (size === 1) {
        const shape = counts.indexOf(1);
        const aspect = this.shapes[shape];
        found.set('', { A: aspect, B: 0, counts, size, recipe: shape });
      } else {
        // Every split into a first part and the rest; both orders, as the slot order differs.
        for (const first of subCounts(counts)) {
          const rest = counts.map((count, s) => count - first[s]);
          for (const a of ofCounts(first)) {
            for (const b of ofCounts(rest)) {
              for (const orient of ['row', 'col'] as const) {
                const { A, B } = combinedWidth(orient, a, b, spacing);
                const key = `${Math.round(A * 1e6)} ${Math.round(B * 1e3)}`;
                if (!found.has(key)) {
                  found.set(key, {
                    A,
                    B,
                    counts,
                    size,
                    recipe: { orient, a: a.recipe, b: b.recipe },
                  });
                }
              }
            }
          }
        }
      }
      const list = [...found.values()];
      memo.set(key, list);
      return list;
    };
    const counts = new Array<number>(m).fill(0);
    const visit = (shape: number, size: number): void => {
      if (size > 0) this.arrangements.push(...ofCounts([...counts]));
      if (size === SMALL_BAND) return;
      for (let s = shape; s < m; s++) {
        counts[s]++;
        visit(s, size + 1);
        counts[s]--;
      }
    };
    visit(0, 0);
  }
}

/** The non-empty proper parts of a choice of shapes, as counts per shape. */
function subCounts(counts: readonly number[]): number[][] {
  const parts: number[][] = [];
  const part = counts.map(() => 0);
  const total = counts.reduce((sum, count) => sum + count, 0);
  const visit = (s: number, size: number): void => {
    if (s === counts.length) {
      if (size > 0 && size < total) parts.push([...part]);
      return;
    }
    for (let c = 0; c <= counts[s]; c++) {
      part[s] = c;
      visit(s + 1, size + c);
    }
    part[s] = 0;
  };
  visit(0, 0);
  return parts;
}
