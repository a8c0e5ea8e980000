import { describe, expect, it } from 'vitest';
import { solveAssignment, solveAssignmentFlat } from './hungarian';
import { PairScorer } from './pair-score';
import { makePlainPlan, planRects } from './plan';
import { mulberry32 } from './random';
import { A4_INNER, CAMERA_SHAPES, photo } from './test-fixtures';
import type { ArrangePhoto, Rect } from './types';

/** The matching exactly as the textbook states it: every column scanned, every potential moved. */
function textbook(cost: Float64Array, n: number): number[] {
  const u = new Array<number>(n + 1).fill(0);
  const v = new Array<number>(n + 1).fill(0);
  const p = new Array<number>(n + 1).fill(0);
  const way = new Array<number>(n + 1).fill(0);
  for (let i = 1; i <= n; i++) {
    p[0] = i;
    let j0 = 0;
    const minv = new Array<number>(n + 1).fill(Infinity);
    const used = new Array<boolean>(n + 1).fill(false);
    do {
      used[j0] = true;
      const i0 = p[j0];
      let delta = Infinity;
      let j1 = -1;
      for (let j = 1; j <= n; j++) {
        if (used[j]) continue;
        const cur = cost[(i0 - 1) * n + (j - 1)] - u[i0] - v[j];
        if (cur < minv[j]) {
          minv[j] = cur;
          way[j] = j0;
        }
        if (minv[j] < delta) {
          delta = minv[j];
          j1 = j;
        }
      }
      for (let j = 0; j <= n; j++) {
        if (used[j]) {
          u[p[j]] += delta;
          v[j] -= delta;
        } else {
          minv[j] -= delta;
        }
      }
      j0 = j1;
    } while (p[j0] !== 0);
    do {
      const j1 = way[j0];
      p[j0] = p[j1];
      j0 = j1;
    } while (j0 !== 0);
  }
  const result = new Array<number>(n).fill(-1);
  for (let j = 1; j <= n; j++) if (p[j] > 0) result[p[j] - 1] = j - 1;
  return result;
}

function matrix(n: number, entry: (i: number, j: number) => number): Float64Array {
  const cost = new Float64Array(n * n);
  for (let i = 0; i < n; i++) for (let j = 0; j < n; j++) cost[i * n + j] = entry(i, j);
  return cost;
}

describe('solveAssignment', () => {
  it('finds the cheapest matching', () => {
    expect(
      solveAssignment([
        [4, 1, 3],
        [2, 0, 5],
        [3, 2, 2],
      ]),
    ).toEqual([1, 0, 2]);
  });

  it('gives the first photo the first of two identical cells', () => {
    expect(
      solveAssignment([
        [1, 1],
        [1, 1],
      ]),
    ).toEqual([0, 1]);
  });

  it('handles the empty and the single matrix', () => {
    expect(solveAssignment([])).toEqual([]);
    expect(solveAssignment([[7]])).toEqual([0]);
  });

  it.each([
    ['not a number', [[NaN]]],
    [
      'infinite row',
      [
        [1, 2],
        [Infinity, Infinity],
      ],
    ],
  ])('refuses a cost that is %s instead of looping', (_, cost) => {
    expect(() => solveAssignment(cost)).toThrow(RangeError);
  });

  it('refuses a matrix that is not square', () => {
    expect(() => solveAssignment([[1, 2]])).toThrow(RangeError);
  });
});

describe('solveAssignmentFlat agrees with the textbook step for step', () => {
  const families: [string, (random: () => number, n: number) => Float64Array][] = [
    ['spread costs', (random, n) => matrix(n, () => random())],
    ['few distinct values, many ties', (random, n) => matrix(n, () => Math.floor(random() * 3))],
    [
      'repeated rows',
      (random, n) => {
        const rows = Array.from({ length: 3 }, () =>
          Array.from({ length: n }, () => Math.floor(random() * 4) / 8),
        );
        const pick = Array.from({ length: n }, () => Math.floor(random() * 3));
        return matrix(n, (i, j) => rows[pick[i]][j]);
      },
    ],
    [
      'repeated rows with rounding-sized differences',
      (random, n) => {
        const rows = Array.from({ length: 4 }, () =>
          Array.from({ length: n }, () => 0.08 * Math.abs(Math.log(0.3 + random()))),
        );
        const pick = Array.from({ length: n }, () => Math.floor(random() * 4));
        const noisy = Array.from({ length: n }, () => random() < 0.3);
        return matrix(
          n,
          (i, j) => rows[pick[i]][j] + (noisy[i] ? Math.floor(random() * 3 - 1) * 2 ** -52 : 0),
        );
      },
    ],
  ];

  it.each(families)('%s', (_, make) => {
    const random = mulberry32(31);
    for (const n of [1, 2, 3, 5, 8, 13, 40, 90]) {
      for (let trial = 0; trial < 6; trial++) {
        const cost = make(random, n);
        expect(Array.from(solveAssignmentFlat(cost, n))).toEqual(textbook(cost, n));
      }
    }
  });

  it('on the cost matrices of real layouts', () => {
    const random = mulberry32(5);
    for (const n of [60, 250]) {
      const photos: ArrangePhoto[] = Array.from({ length: n }, (_, i) => {
        const [width, height] = CAMERA_SHAPES[Math.floor(random() * CAMERA_SHAPES.length)];
        const faces =
          random() < 1 / 3
            ? Array.from({ length: 1 + Math.floor(random() * 5) }, () => ({
                x: random() * 0.8,
                y: random() * 0.8,
                w: 0.1,
                h: 0.12,
              }))
            : [];
        return photo(`p${i}`, width, height, { faces });
      });
      const cells = planRects(
        makePlainPlan(n, A4_INNER, mulberry32(n)),
        A4_INNER,
        35,
        0.4,
      ) as Rect[];
      const { costs } = new PairScorer().costMatrix(photos, cells);
      expect(Array.from(solveAssignmentFlat(costs, n))).toEqual(textbook(costs, n));
    }
  });
});
