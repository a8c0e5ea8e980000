import { describe, expect, it } from 'vitest';
import { arrange } from './arrange';
import { planRects } from './plan';
import { boundingBox } from './plan-parts';
import { arrangeInput, cameraPhotos, photo } from './test-fixtures';
import { refitForTurn } from './turn-refit';
import type { ArrangePhoto, ArrangeResult, Rect } from './types';

const INNER: Rect = { x: 0, y: 0, w: 1000, h: 800 };

/** Twelve photos, every third a 3:4 portrait, the others 4:3 landscapes. */
const mixedPhotos = (): ArrangePhoto[] =>
  Array.from({ length: 12 }, (_, i) =>
    photo(`p${i}`, ...(i % 3 === 0 ? [3000, 4000] : [4000, 3000])),
  );

describe('refitting the plan around a turned photo', () => {
  // Each a layout where no part around the turned photo could take its new shape as it was cut,
  // which once sent the turn to a new arrangement that lost the swaps made by hand.
  it.each<[string, ArrangePhoto[], number, number, string, string[]]>([
    ['14 camera photos, seed 2', cameraPhotos(14, 2), 2, 8, 'photo-7', []],
    ['14 camera photos, seed 6', cameraPhotos(14, 6), 6, 8, 'photo-3', []],
    ['12 photos beside two locks', mixedPhotos(), 5, 0, 'p0', ['p5', 'p9']],
    ['12 photos beside two locks, another', mixedPhotos(), 5, 0, 'p8', ['p5', 'p9']],
  ])(
    '%s: every photo keeps its slot and fits its cell',
    (_, photos, seed, spacing, turnedId, locks) => {
      const input = arrangeInput(photos, { inner: INNER, seed, spacing, cellShapes: 'photo' });
      const { plan, assignment } = arrange(input) as ArrangeResult;
      const turned = photos.map((p) =>
        p.id === turnedId ? { ...p, width: p.height, height: p.width } : p,
      );
      const geometry = { inner: INNER, spacing, centerScale: 0.4 };
      const refitted = refitForTurn(plan, assignment, turned, geometry, turnedId, locks);
      expect(refitted).not.toBeNull();
      const before = planRects(plan, INNER, spacing, 0.4) as Rect[];
      const cells = planRects(
        refitted as NonNullable<typeof refitted>,
        INNER,
        spacing,
        0.4,
      ) as Rect[];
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
      assignment.forEach((id, slot) => {
        const shown = turned.find((p) => p.id === id) as ArrangePhoto;
        const off = cells[slot].w / cells[slot].h / (shown.width / shown.height);
        expect(Math.max(off, 1 / off), `${id}`).toBeLessThan(1.15);
      });
    },
  );
});
