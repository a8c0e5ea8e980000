import { describe, expect, it } from 'vitest';
import { arrange } from './arrange';
import { cropShare } from './photo-fit-cost';
import { planRects } from './plan';
import { A4_INNER, arrangeInput, cameraPhotos, photo } from './test-fixtures';
import type { ArrangeInput, ArrangeResult, Rect } from './types';

const cellsOf = (result: ArrangeResult, input: ArrangeInput): Rect[] =>
  planRects(result.plan, input.inner, input.spacing, input.centerScale) as Rect[];

describe('locked cells kept with cells shaped like their photos', () => {
  it.each<[string, number, Partial<ArrangeInput>, number]>([
    ['30 photos, two locked, a new shuffle', 30, {}, 1],
    ['60 photos, three locked, the page twice as large', 60, {}, 2],
  ])(
    '%s: the locked cells stay, every other photo once, cells close to their photos',
    (_, count, extra, scale) => {
      const photos = cameraPhotos(count, count);
      const base = arrangeInput(photos, {
        inner: A4_INNER,
        spacing: 35,
        candidates: 4,
        cellShapes: 'photo',
        ...extra,
      });
      const first = arrange(base) as ArrangeResult;
      const firstCells = cellsOf(first, base);
      const locked = first.assignment
        .filter((id): id is string => typeof id === 'string')
        .filter((_, i) => i % 7 === 4)
        .slice(0, count >= 60 ? 3 : count >= 30 ? 2 : 1);
      expect(locked.length).toBeGreaterThan(0);
      const inner = { ...A4_INNER, w: A4_INNER.w * scale, h: A4_INNER.h * scale };
      const next: ArrangeInput = {
        ...base,
        seed: 99,
        inner,
        spacing: base.spacing * scale,
        lockedIds: locked,
        lockedLayout: first,
      };
      const second = arrange(next) as ArrangeResult;
      const cells = cellsOf(second, next);
      for (const id of locked) {
        const before = firstCells[first.assignment.indexOf(id)];
        const after = cells[second.assignment.indexOf(id)];
        for (const key of ['x', 'y', 'w', 'h'] as const) {
          const origin = key === 'x' || key === 'y' ? (1 - scale) * A4_INNER[key] : 0;
          expect(after[key]).toBeCloseTo(before[key] * scale + origin, 4);
        }
      }
      expect(second.assignment).not.toEqual(first.assignment);
      const placed = second.assignment.filter((id): id is string => typeof id === 'string');
      expect([...placed].sort()).toEqual(photos.map((p) => p.id).sort());
      const byId = new Map(photos.map((p) => [p.id, p]));
      const crops = second.assignment.map((id, slot) =>
        cropShare(byId.get(id as string)!, cells[slot]),
      );
      expect(Math.max(...crops)).toBeLessThan(1 - 1 / 1.15);
      expect(crops.reduce((sum, crop) => sum + crop, 0) / crops.length).toBeLessThan(0.03);
    },
  );

  it('keeps a locked cell after another photo turns, even where no fill of the rest crops little', () => {
    // Found by sweeping seeds: here every fill of the free parts around the lock crops a cell
    // past the limit, and the lock used to follow its centre to another cell.
    const shapes: [number, number][] = [
      [1200, 900],
      [900, 1200],
      [1600, 900],
      [1000, 1000],
    ];
    const photos = Array.from({ length: 14 }, (_, i) => photo(`p${i}`, ...shapes[i % 4]));
    const page = {
      inner: { x: 19, y: 19, w: 1462, h: 962 },
      spacing: 8,
      cellShapes: 'photo',
    } as const;
    const first = arrange(arrangeInput(photos, { ...page, seed: 3 })) as ArrangeResult;
    const lockedInput = arrangeInput(photos, {
      ...page,
      seed: 300,
      lockedIds: ['p0'],
      lockedLayout: first,
    });
    const locked = arrange(lockedInput) as ArrangeResult;
    const turned = photos.map((p) =>
      p.id === 'p8' ? { ...p, width: p.height, height: p.width } : p,
    );
    const afterInput = arrangeInput(turned, {
      ...page,
      seed: 29,
      lockedIds: ['p0'],
      lockedLayout: locked,
    });
    const after = arrange(afterInput) as ArrangeResult;
    const before = cellsOf(locked, lockedInput)[locked.assignment.indexOf('p0')];
    const now = cellsOf(after, afterInput)[after.assignment.indexOf('p0')];
    for (const key of ['x', 'y', 'w', 'h'] as const) expect(now[key]).toBeCloseTo(before[key], 4);
  });

  it('leaves the kept layout aside when the page changed its shape', () => {
    const photos = cameraPhotos(20, 3);
    const base = arrangeInput(photos, { inner: A4_INNER, spacing: 35, cellShapes: 'photo' });
    const first = arrange(base) as ArrangeResult;
    const locked = first.assignment[4] as string;
    const landscape = { ...A4_INNER, w: A4_INNER.h, h: A4_INNER.w };
    const next: ArrangeInput = {
      ...base,
      inner: landscape,
      lockedIds: [locked],
      lockedCentres: [{ id: locked, x: 500, y: 500 }],
      lockedLayout: first,
    };
    const second = arrange(next) as ArrangeResult;
    const cells = cellsOf(second, next);
    const byId = new Map(photos.map((p) => [p.id, p]));
    second.assignment.forEach((id, slot) => {
      expect(cropShare(byId.get(id as string)!, cells[slot])).toBeLessThan(1 - 1 / 1.15);
    });
  });
});
