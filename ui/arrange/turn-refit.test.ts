import { describe, expect, it } from 'vitest';
import { arrange } from './arrange';
import { planRects } from './plan';
import { boundingBox } from './plan-parts';
import { arrangeInput, cameraPhotos, photo } from './test-fixtures';
import { refitForTurn } from './turn-refit';
import type { ArrangePhoto, ArrangeResult, LayoutPlan, Rect } from './types';

const INNER: Rect = { x: 0, y: 0, w: 1000, h: 800 };

/** The photos with `id` turned a quarter. */
const turnedOne = (photos: readonly ArrangePhoto[], id: string): ArrangePhoto[] =>
  photos.map((p) => (p.id === id ? { ...p, width: p.height, height: p.width } : p));

/** How far each slot's cell strays from its photo's shape, as a factor. */
function offs(cells: Rect[], assignment: ArrangeResult['assignment'], photos: ArrangePhoto[]) {
  return assignment.map((id, slot) => {
    const shown = photos.find((p) => p.id === id) as ArrangePhoto;
    const off = cells[slot].w / cells[slot].h / (shown.width / shown.height);
    return Math.max(off, 1 / off);
  });
}

describe('refitting the plan around a turned photo', () => {
  // Each a layout where no part around the turned photo could take its new shape as it was cut,
  // which once sent the turn to a new arrangement that lost the swaps made by hand.
  it.each<[string, number, string]>([
    ['14 camera photos, seed 2', 2, 'photo-7'],
    ['14 camera photos, seed 6', 6, 'photo-3'],
  ])('%s: every photo keeps its slot and fits its cell', (_, seed, turnedId) => {
    const photos = cameraPhotos(14, seed);
    const spacing = 8;
    const input = arrangeInput(photos, { inner: INNER, seed, spacing, cellShapes: 'photo' });
    const { plan, assignment } = arrange(input) as ArrangeResult;
    const turned = turnedOne(photos, turnedId);
    const geometry = { inner: INNER, spacing, centerScale: 0.4 };
    const refitted = refitForTurn(plan, assignment, turned, geometry, turnedId, []);
    expect(refitted).not.toBeNull();
    const before = planRects(plan, INNER, spacing, 0.4) as Rect[];
    const cells = planRects(refitted as LayoutPlan, INNER, spacing, 0.4) as Rect[];
    // The same slots, still reaching every edge of the page, none overlapping another.
    expect(cells).toHaveLength(before.length);
    const box = boundingBox(cells) as Rect;
    for (const key of ['x', 'y', 'w', 'h'] as const) expect(box[key]).toBeCloseTo(INNER[key], 6);
    cells.forEach((cell, i) =>
      cells.slice(i + 1).forEach((other) => {
        const apart =
          cell.x + cell.w <= other.x + 1e-6 ||
          other.x + other.w <= cell.x + 1e-6 ||
          cell.y + cell.h <= other.y + 1e-6 ||
          other.y + other.h <= cell.y + 1e-6;
        expect(apart).toBe(true);
      }),
    );
    for (const off of offs(cells, assignment, turned)) expect(off).toBeLessThan(1.15);
  });

  it('never moves a locked cell: a turn that locks leave no room for is left to a new arrangement', () => {
    const photos = Array.from({ length: 12 }, (_, i) =>
      photo(`p${i}`, ...(i % 3 === 0 ? [3000, 4000] : [4000, 3000])),
    );
    const locks = ['p5', 'p9'];
    const input = arrangeInput(photos, { inner: INNER, seed: 5, cellShapes: 'photo' });
    const { plan, assignment } = arrange(input) as ArrangeResult;
    const before = planRects(plan, INNER, 0, 0.4) as Rect[];
    const outcomes = photos.map(({ id }) => {
      const turned = turnedOne(photos, id);
      const geometry = { inner: INNER, spacing: 0, centerScale: 0.4 };
      const refitted = refitForTurn(plan, assignment, turned, geometry, id, locks);
      if (refitted === null) return 'rearranged';
      const cells = planRects(refitted, INNER, 0, 0.4) as Rect[];
      for (const lock of locks.filter((lock) => lock !== id)) {
        const slot = assignment.indexOf(lock);
        for (const key of ['x', 'y', 'w', 'h'] as const)
          expect(cells[slot][key]).toBeCloseTo(before[slot][key], 6);
      }
      for (const off of offs(cells, assignment, turned)) expect(off).toBeLessThan(1.15);
      return 'refitted';
    });
    // Most turns are taken around the locks; some, hemmed in by them, are not.
    expect(outcomes).toContain('refitted');
    expect(outcomes).toContain('rearranged');
  });
});
