import { describe, expect, it } from 'vitest';
import { arrange } from './arrange';
import { assignByColour, nearestFreeCell } from './assign';
import { makePlainPlan, planRects } from './plan';
import { mulberry32 } from './random';
import {
  A4_INNER,
  arrangeInput as input,
  cameraPhotos,
  col,
  leaf,
  photo,
  row,
} from './test-fixtures';
import type { ArrangePhoto, ArrangeResult, Cell, Rect } from './types';

const plain = (ids: string[], width = 100, height = 100): ArrangePhoto[] =>
  ids.map((id) => photo(id, width, height));

function expectEveryPhotoOnce(result: ArrangeResult, ids: string[]): void {
  const placed = result.assignment.filter((id): id is string => id !== null && id !== '');
  expect([...placed].sort()).toEqual([...ids].sort());
}

describe('arrange', () => {
  it('returns null and reports nothing for zero candidates', () => {
    const calls: number[][] = [];
    expect(
      arrange(input(plain(['a']), { candidates: 0 }), (current, total) =>
        calls.push([current, total]),
      ),
    ).toBeNull();
    expect(calls).toEqual([]);
  });

  it('reports progress once per candidate', () => {
    const calls: number[][] = [];
    arrange(input(plain(['a', 'b', 'c']), { candidates: 4 }), (current, total) =>
      calls.push([current, total]),
    );
    expect(calls).toEqual([
      [1, 4],
      [2, 4],
      [3, 4],
      [4, 4],
    ]);
  });

  it('seeds each candidate from the master generator and keeps the first of equal scores', () => {
    // Seed 42: candidate seeds floor(master() × 4294967295) are 2581720955,
    // 1925393289 and 3661312703, whose 6-leaf trees for 1000 × 700 all differ.
    // Without faces every candidate scores 6, so the first one stays.
    const result = arrange(input(plain(['a', 'b', 'c', 'd', 'e', 'f'])));
    expect(result?.plan).toEqual({
      panels: [
        {
          tree: row(
            0.5,
            col(2 / 3, row(0.5, leaf(0), leaf(1)), leaf(2)),
            col(1 / 3, leaf(3), row(0.5, leaf(4), leaf(5))),
          ),
          band: 'full',
        },
      ],
      centerpiece: null,
      centerpieceSlot: -1,
      slotCount: 6,
    });
  });

  it('matches photo shapes to cell shapes', () => {
    // Candidate 0's cells: 0, 1, 4, 5 are 250 × 466.7 (tall), 2 and 3 are 500 × 233.3 (wide).
    const photos = [
      ...plain(['tall1', 'tall2'], 150, 280),
      ...plain(['wide1', 'wide2'], 300, 140),
      ...plain(['tall3', 'tall4'], 150, 280),
    ];
    const result = arrange(input(photos)) as ArrangeResult;
    expect(new Set([result.assignment[2], result.assignment[3]])).toEqual(
      new Set(['wide1', 'wide2']),
    );
  });

  it('gives the same result for the same input, draw for draw', () => {
    const photos = cameraPhotos(150, 9);
    const run = () =>
      arrange(
        input(photos, {
          seed: 987654321,
          candidates: 5,
          inner: A4_INNER,
          spacing: 35,
          lockedIds: ['photo-3'],
          lockedCentres: [{ id: 'photo-3', x: 600, y: 900 }],
        }),
      );
    expect(run()).toEqual(run());
  });

  it('places a few hundred photos once each, locked ones in their nearest free cells', () => {
    const photos = cameraPhotos(300, 9);
    const lockedIds = ['photo-7', 'photo-100', 'photo-8', 'photo-250'];
    // photo-7 and photo-8 were next to each other; photo-250 had no cell before.
    const lockedCentres = [
      { id: 'photo-7', x: 300, y: 400 },
      { id: 'photo-8', x: 310, y: 400 },
      { id: 'photo-100', x: 2000, y: 3000 },
    ];
    const data = input(photos, {
      seed: 5,
      candidates: 6,
      inner: A4_INNER,
      spacing: 35,
      lockedIds,
      lockedCentres,
    });
    const result = arrange(data) as ArrangeResult;
    expect(result.assignment).toHaveLength(300);
    expectEveryPhotoOnce(
      result,
      photos.map((p) => p.id),
    );

    const cells = planRects(result.plan, A4_INNER, 35, 0.4);
    const used = new Set<number>();
    for (const id of ['photo-7', 'photo-100', 'photo-8']) {
      const centre = lockedCentres.find((c) => c.id === id) as { x: number; y: number };
      const expected = nearestFreeCell(cells, used, centre);
      expect(result.assignment[expected]).toBe(id);
      used.add(expected);
    }
  });

  it('keeps the best-scoring candidate under colour sort, the earliest of equal scores', () => {
    const photos = cameraPhotos(40, 3);
    const colourKeys = Object.fromEntries(photos.map((p, i) => [p.id, (i * 7) % 11]));
    const data = input(photos, {
      seed: 77,
      candidates: 8,
      colourKeys,
      colourSort: { enabled: true, axis: 'vertical' },
    });
    const result = arrange(data) as ArrangeResult;

    const master = mulberry32(77);
    const scores = Array.from({ length: 8 }, () => {
      const plan = makePlainPlan(40, data.inner, mulberry32(Math.floor(master() * 4294967295)));
      const cells = planRects(plan, data.inner, 0, 0.4);
      return {
        plan,
        score: assignByColour(cells, photos, [], new Map(), 'vertical', (p) => colourKeys[p.id])
          .score,
      };
    });
    const best = scores.reduce((winner, next) => (next.score > winner.score ? next : winner));
    expect(new Set(scores.map((s) => s.score)).size).toBeGreaterThan(1);
    expect(result.plan).toEqual(best.plan);
  });

  it('sorts by colour with 0.5 for photos without a key', () => {
    const photos = plain(['dark', 'unknown', 'light']);
    const data = input(photos, {
      candidates: 1,
      colourKeys: { dark: 0.9, light: 0.1 },
      colourSort: { enabled: true, axis: 'horizontal' },
    });
    const result = arrange(data) as ArrangeResult;
    const cells = planRects(result.plan, data.inner, 0, 0.4) as Rect[];
    const byX = [0, 1, 2].sort((a, b) => cells[a].x - cells[b].x || cells[a].y - cells[b].y);
    expect(byX.map((slot) => result.assignment[slot])).toEqual(['light', 'unknown', 'dark']);
  });
});

describe('arrange with a centrepiece', () => {
  const photos = cameraPhotos(30, 4);

  it('puts the centrepiece photo only in the centre slot, even when it is locked', () => {
    const result = arrange(
      input(photos, {
        candidates: 4,
        centerpiece: { aspect: 1.5, photoId: 'photo-0' },
        lockedIds: ['photo-0', 'photo-1'],
        lockedCentres: [
          { id: 'photo-0', x: 10, y: 10 },
          { id: 'photo-1', x: 990, y: 690 },
        ],
      }),
    ) as ArrangeResult;
    const { plan, assignment } = result;
    expect(plan.centerpieceSlot).toBe(29);
    expect(plan.slotCount).toBe(30);
    expect(assignment[29]).toBe('photo-0');
    expect(assignment.indexOf('photo-0')).toBe(29);
    expectEveryPhotoOnce(
      result,
      photos.map((p) => p.id),
    );
    const cells = planRects(plan, { x: 0, y: 0, w: 1000, h: 700 }, 0, 0.4);
    expect(assignment[nearestFreeCell(cells.slice(0, 29), new Set(), { x: 990, y: 690 })]).toBe(
      'photo-1',
    );
  });

  it('gives a text box the empty string in the centre and all photos to the bands', () => {
    const result = arrange(
      input(photos, { centerpiece: { aspect: 2, photoId: null } }),
    ) as ArrangeResult;
    expect(result.plan.slotCount).toBe(31);
    expect(result.assignment[30]).toBe('');
    expectEveryPhotoOnce(
      result,
      photos.map((p) => p.id),
    );
  });

  it('fills only the centre when there are no other photos', () => {
    expect(arrange(input([], { centerpiece: { aspect: 2, photoId: null } }))).toEqual({
      plan: { panels: [], centerpiece: { aspect: 2 }, centerpieceSlot: 0, slotCount: 1 },
      assignment: [''],
    });
    const alone = arrange(input(plain(['c']), { centerpiece: { aspect: 1, photoId: 'c' } }));
    expect(alone?.assignment).toEqual(['c']);
  });
});

describe('arrange on a page without room', () => {
  const photos = cameraPhotos(40, 6);

  it.each<[string, Rect, number]>([
    ['margins past the middle', { x: 1300, y: 1800, w: -120, h: -90 }, 35],
    ['spacing wider than the page', { x: 59, y: 59, w: 400, h: 300 }, 5000],
    ['zero-size inner rectangle', { x: 100, y: 100, w: 0, h: 0 }, 0],
  ])('still places every photo (%s)', (_, inner, spacing) => {
    const result = arrange(
      input(photos, {
        inner,
        spacing,
        lockedIds: ['photo-1'],
        lockedCentres: [{ id: 'photo-1', x: 0, y: 0 }],
      }),
    );
    expect(result).not.toBeNull();
    expectEveryPhotoOnce(
      result as ArrangeResult,
      photos.map((p) => p.id),
    );
    const cells: Cell[] = planRects((result as ArrangeResult).plan, inner, spacing, 0.4);
    expect(cells.every((cell) => cell !== null)).toBe(true);
  });

  it('makes a centre-only layout when no band has room', () => {
    const result = arrange(
      input(photos, {
        inner: { x: 0, y: 0, w: 300, h: 300 },
        spacing: 400,
        centerpiece: { aspect: 1, photoId: 'photo-0' },
      }),
    ) as ArrangeResult;
    expect(result.plan.panels).toEqual([]);
    expect(result.assignment).toEqual(['photo-0']);
  });

  it('also under colour sort', () => {
    const result = arrange(
      input(photos, {
        inner: { x: 10, y: 10, w: -5, h: 50 },
        spacing: 20,
        colourSort: { enabled: true, axis: 'vertical' },
      }),
    );
    expectEveryPhotoOnce(
      result as ArrangeResult,
      photos.map((p) => p.id),
    );
  });
});
