import { describe, expect, it } from 'vitest';
import {
  apportionSlots,
  bandsAround,
  buildSlicingTree,
  centreRect,
  layoutTree,
  makeCenterpiecePlan,
  makePlainPlan,
  planRects,
  renumberSlots,
} from './plan';
import { mulberry32 } from './random';
import { col, leaf, row } from './test-fixtures';
import type { Cell, LayoutNode, LayoutPlan, Rect } from './types';

/** Hands out the given draws in order and counts them. */
function scripted(draws: number[]): { random: () => number; used: () => number } {
  let next = 0;
  return {
    random: () => {
      if (next >= draws.length) throw new Error('drew more than expected');
      return draws[next++];
    },
    used: () => next,
  };
}

function counting(seed: number): { random: () => number; count: () => number } {
  const inner = mulberry32(seed);
  let count = 0;
  return {
    random: () => {
      count++;
      return inner();
    },
    count: () => count,
  };
}

function leafSizes(node: LayoutNode): number[] {
  return node.kind === 'leaf' ? [node.slot] : [...leafSizes(node.a), ...leafSizes(node.b)];
}

describe('buildSlicingTree', () => {
  // Worked by hand from the generator's draws. Seed 1, 3 items in 300 × 200:
  // r = 0.62707 → jitter 0.1525, round(1.6525) = 2 → row 2/3; then 2 items in
  // 200 × 200 (square: row), r = 0.00274 → round(0.602) = 1 → ratio 0.5.
  // Seed 42, 5 items in 100 × 100: r = 0.6011 → round(2.702) = 3 → row 0.6;
  // a: 3 in 60 × 100 (col), r = 0.4483 → round(1.438) = 1 → col 1/3, then
  // 2 in 60 × 66.7 → col 0.5; b: 2 in 40 × 100 → col 0.5.
  it.each<[number, number, number, number, LayoutNode]>([
    [1, 3, 300, 200, row(2 / 3, row(0.5, leaf(0), leaf(1)), leaf(2))],
    [
      42,
      5,
      100,
      100,
      row(0.6, col(1 / 3, leaf(0), col(0.5, leaf(1), leaf(2))), col(0.5, leaf(3), leaf(4))),
    ],
    [7, 4, 200, 600, col(0.25, leaf(0), col(1 / 3, leaf(1), col(0.5, leaf(2), leaf(3))))],
    [
      2024,
      8,
      1600,
      900,
      row(
        0.625,
        row(0.6, col(2 / 3, row(0.5, leaf(0), leaf(1)), leaf(2)), col(0.5, leaf(3), leaf(4))),
        col(2 / 3, row(0.5, leaf(5), leaf(6)), leaf(7)),
      ),
    ],
  ])(
    'seed %i, %i items in %i × %i gives its fixed tree',
    (seed, count, width, height, expected) => {
      expect(buildSlicingTree(count, width, height, mulberry32(seed))).toEqual(expected);
    },
  );

  it.each([0, 1, -3])('count %i is one leaf, slot 0, without drawing', (count) => {
    const { random, used } = scripted([]);
    expect(buildSlicingTree(count, 10, 10, random)).toEqual(leaf(0));
    expect(used()).toBe(0);
  });

  it('draws k − 1 times for k leaves', () => {
    for (const k of [2, 3, 10, 57, 400]) {
      const { random, count } = counting(k);
      const tree = buildSlicingTree(k, 1000, 700, random);
      expect(count()).toBe(k - 1);
      expect(leafSizes(tree)).toEqual(Array.from({ length: k }, (_, i) => i));
    }
  });

  it('draws in pre-order: a split, then all of a, then b', () => {
    // 4 items: draw 0.99 → round(2 + 0.792) = 3 → a gets 3 (its draw comes
    // second), b gets 1; a: draw 0 → round(1.5 − 0.6) = 1 → a.a 1, a.b 2
    // (third draw, 0.5 → 1 and 1).
    const { random, used } = scripted([0.99, 0, 0.5]);
    expect(buildSlicingTree(4, 400, 100, random)).toEqual(
      row(0.75, row(1 / 3, leaf(0), row(0.5, leaf(1), leaf(2))), leaf(3)),
    );
    expect(used()).toBe(3);
  });

  it.each([
    [0, 'row', 100, 100],
    [0.999999, 'row', 100, 99],
    [0.5, 'col', 99, 100],
  ])('count 2 always splits 1 and 1 (draw %f, %s for %i × %i)', (draw, orient, width, height) => {
    const tree = buildSlicingTree(2, width, height, () => draw);
    expect(tree).toEqual({ kind: 'split', orient, ratio: 0.5, a: leaf(0), b: leaf(1) });
  });

  it.each([
    [0, 1],
    [0.2, 1],
    [0.5, 2], // 1.5 exactly: halves round up
    [0.75, 2],
    [0.999999, 2],
  ])('count 3 never splits 0 and 3 (draw %f gives a %i)', (draw, itemsInA) => {
    const tree = buildSlicingTree(3, 10, 10, () => draw);
    expect(tree.kind === 'split' && tree.ratio).toBe(itemsInA / 3);
  });

  it.each([
    [0, 3],
    [0.5, 5],
    [0.625, 6], // 5 + 0.5: halves round up
    [0.999999, 7],
  ])('count 10 gives a between 3 and 7 (draw %f gives %i)', (draw, itemsInA) => {
    const tree = buildSlicingTree(10, 10, 10, () => draw);
    expect(tree.kind === 'split' && tree.ratio).toBe(itemsInA / 10);
  });

  it('chooses each direction from the region scaled by the ratios alone', () => {
    // 200 × 100: row 0.5 → two 100 × 100 squares, each cut side by side.
    expect(buildSlicingTree(4, 200, 100, () => 0.5)).toEqual(
      row(0.5, row(0.5, leaf(0), leaf(1)), row(0.5, leaf(2), leaf(3))),
    );
  });
});

describe('layoutTree', () => {
  it('takes one spacing gap from the divided length at every split', () => {
    const slots: Cell[] = [null, null, null];
    layoutTree(
      row(0.25, leaf(0), col(0.5, leaf(1), leaf(2))),
      { x: 10, y: 20, w: 104, h: 54 },
      4,
      slots,
    );
    expect(slots).toEqual([
      { x: 10, y: 20, w: 25, h: 54 },
      { x: 39, y: 20, w: 75, h: 25 },
      { x: 39, y: 49, w: 75, h: 25 },
    ]);
  });

  it('gives zero extent along a cut narrower than the spacing, b one gap beyond the start', () => {
    const slots: Cell[] = [null, null];
    layoutTree(row(0.5, leaf(0), leaf(1)), { x: 10, y: 0, w: 5, h: 20 }, 8, slots);
    expect(slots).toEqual([
      { x: 10, y: 0, w: 0, h: 20 },
      { x: 18, y: 0, w: 0, h: 20 },
    ]);
  });

  it('lays out a before b, so a repeated slot keeps b’s rectangle', () => {
    const slots: Cell[] = [null];
    layoutTree(row(0.5, leaf(0), leaf(0)), { x: 0, y: 0, w: 10, h: 10 }, 0, slots);
    expect(slots[0]).toEqual({ x: 5, y: 0, w: 5, h: 10 });
  });
});

describe('renumberSlots', () => {
  it('numbers leaves depth-first from the first number and returns the next', () => {
    const tree = row(0.5, col(0.5, leaf(0), leaf(1)), leaf(2));
    expect(renumberSlots(tree, 5)).toBe(8);
    expect(tree).toEqual(row(0.5, col(0.5, leaf(5), leaf(6)), leaf(7)));
  });
});

describe('centreRect and bandsAround', () => {
  const region: Rect = { x: 0, y: 0, w: 1000, h: 500 };

  it.each([
    ['wide: width-limited', 4, { x: 300, y: 200, w: 400, h: 100 }],
    ['tall: height-limited', 1, { x: 400, y: 150, w: 200, h: 200 }],
    ['equal to the box: height-limited', 2, { x: 300, y: 150, w: 400, h: 200 }],
  ])('%s', (_, aspect, expected) => {
    expect(centreRect(region, aspect, 0.4)).toEqual(expected);
  });

  it('puts full-width bands above and below and centre-high bands beside, one gap away', () => {
    expect(bandsAround(region, { x: 400, y: 150, w: 200, h: 200 }, 10)).toEqual({
      top: { x: 0, y: 0, w: 1000, h: 140 },
      bottom: { x: 0, y: 360, w: 1000, h: 140 },
      left: { x: 0, y: 150, w: 390, h: 200 },
      right: { x: 610, y: 150, w: 390, h: 200 },
    });
  });

  it('clamps bands squeezed out by the spacing to zero', () => {
    const bands = bandsAround({ x: 0, y: 0, w: 100, h: 100 }, { x: 10, y: 10, w: 80, h: 80 }, 20);
    expect([bands.top.h, bands.bottom.h, bands.left.w, bands.right.w]).toEqual([0, 0, 0, 0]);
  });
});

describe('apportionSlots', () => {
  it.each<[number, number[], number[]]>([
    // floors 2, 2, 1, 1; left and right have equal fractions and left, the earlier, wins.
    [7, [3, 3, 2, 2], [2, 2, 2, 1]],
    [10, [1, 1, 1, 1], [3, 3, 2, 2]],
    [1, [1, 2, 1], [0, 1, 0]],
    [5, [0, 0, 1], [0, 0, 5]],
    [0, [1, 2], [0, 0]],
    [-2, [1, 2], [0, 0]],
    [4, [0, 0], [0, 0]],
    [4, [], []],
  ])('apportionSlots(%i, %j) = %j', (total, weights, expected) => {
    expect(apportionSlots(total, weights)).toEqual(expected);
  });
});

describe('plan makers', () => {
  const square: Rect = { x: 0, y: 0, w: 1000, h: 1000 };

  it('makes a plain plan of one full panel, and one photo fills the inner rectangle', () => {
    const plan = makePlainPlan(1, { x: 59, y: 59, w: 2362, h: 3390 }, mulberry32(3));
    expect(plan).toEqual({
      panels: [{ tree: leaf(0), band: 'full' }],
      centerpiece: null,
      centerpieceSlot: -1,
      slotCount: 1,
    });
    expect(planRects(plan, { x: 59, y: 59, w: 2362, h: 3390 }, 35, 0.4)).toEqual([
      { x: 59, y: 59, w: 2362, h: 3390 },
    ]);
  });

  it('stores the plan with its keys in order', () => {
    const plan = makeCenterpiecePlan(2, 1.5, 0.4, square, 10, mulberry32(1));
    expect(Object.keys(plan)).toEqual(['panels', 'centerpiece', 'centerpieceSlot', 'slotCount']);
    expect(Object.keys(plan.panels[0])).toEqual(['tree', 'band']);
    expect(JSON.parse(JSON.stringify(plan))).toEqual(plan);
  });

  it('shares photos among bands by area and numbers the bands in order, drawing in band order', () => {
    // Centre 400 × 400 in 1000 × 1000, no spacing: areas 300k, 300k, 120k, 120k,
    // so 7 photos give 3, 2, 1, 1 (top takes the extra of the equal halves).
    const { random, used } = scripted([0.9, 0.5, 0.5]);
    const plan = makeCenterpiecePlan(7, 1, 0.4, square, 0, random);
    expect(used()).toBe(3);
    expect(plan).toEqual({
      panels: [
        // top: 3 in 1000 × 300, 0.9 → round(1.5 + 0.48) = 2; then 2 in 666.7 × 300, 0.5 → even.
        { tree: row(2 / 3, row(0.5, leaf(0), leaf(1)), leaf(2)), band: 'top' },
        { tree: row(0.5, leaf(3), leaf(4)), band: 'bottom' },
        { tree: leaf(5), band: 'left' },
        { tree: leaf(6), band: 'right' },
      ],
      centerpiece: { aspect: 1 },
      centerpieceSlot: 7,
      slotCount: 8,
    });
  });

  it('gives a band without slots no panel', () => {
    const plan = makeCenterpiecePlan(1, 1, 0.4, square, 0, scripted([]).random);
    expect(plan.panels).toEqual([{ tree: leaf(0), band: 'top' }]);
    expect([plan.centerpieceSlot, plan.slotCount]).toEqual([1, 2]);
  });

  it('drops bands exactly 2 % of the inner rectangle thick', () => {
    // Centre 960 × 960: every band is 20 px, exactly 2 %.
    const none = makeCenterpiecePlan(5, 1, 0.96, square, 0, scripted([]).random);
    expect(none).toEqual({
      panels: [],
      centerpiece: { aspect: 1 },
      centerpieceSlot: 0,
      slotCount: 1,
    });
    const kept = makeCenterpiecePlan(4, 1, 0.95, square, 0, mulberry32(1));
    expect(kept.panels.map((panel) => panel.band)).toEqual(['top', 'bottom', 'left', 'right']);
  });

  it('makes the text-box-only plan for zero photos', () => {
    expect(makeCenterpiecePlan(0, 1.5, 0.4, square, 10, scripted([]).random)).toEqual({
      panels: [],
      centerpiece: { aspect: 1.5 },
      centerpieceSlot: 0,
      slotCount: 1,
    });
  });

  it('makes no bands at all on a page without room', () => {
    const plan = makeCenterpiecePlan(
      6,
      1,
      0.4,
      { x: 500, y: 500, w: -20, h: -20 },
      35,
      scripted([]).random,
    );
    expect(plan.panels).toEqual([]);
    expect(plan.slotCount).toBe(1);
  });
});

describe('planRects', () => {
  it('resolves a plain plan in the caller’s geometry', () => {
    const plan = makePlainPlan(3, { x: 0, y: 0, w: 300, h: 200 }, mulberry32(1));
    expect(planRects(plan, { x: 10, y: 20, w: 300, h: 200 }, 6, 0.4)).toEqual([
      { x: 10, y: 20, w: 95, h: 200 },
      { x: 111, y: 20, w: 95, h: 200 },
      { x: 212, y: 20, w: 98, h: 200 },
    ]);
  });

  it('places the centre from the plan’s aspect and the caller’s centre size', () => {
    const plan = makeCenterpiecePlan(7, 1, 0.4, { x: 0, y: 0, w: 1000, h: 1000 }, 0, mulberry32(5));
    const rects = planRects(plan, { x: 0, y: 0, w: 1000, h: 500 }, 10, 0.4);
    expect(rects).toHaveLength(8);
    expect(rects[7]).toEqual({ x: 400, y: 150, w: 200, h: 200 });
    expect(rects[5]).toEqual({ x: 0, y: 150, w: 390, h: 200 }); // the left band's only slot
  });

  it('fills the inner rectangle with disjoint cells for generated plans', () => {
    const inner: Rect = { x: 59, y: 59, w: 2362, h: 3390 };
    for (const seed of [1, 2, 3]) {
      const rects = planRects(makePlainPlan(60, inner, mulberry32(seed)), inner, 35, 0.4) as Rect[];
      const area = rects.reduce((sum, r) => sum + r.w * r.h, 0);
      expect(area).toBeLessThan(inner.w * inner.h);
      for (const r of rects) {
        expect(r.x).toBeGreaterThanOrEqual(inner.x - 1e-9);
        expect(r.y + r.h).toBeLessThanOrEqual(inner.y + inner.h + 1e-9);
      }
      rects.forEach((a, i) =>
        rects.slice(i + 1).forEach((b) => {
          const overlapW = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
          const overlapH = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
          expect(overlapW <= 1e-9 || overlapH <= 1e-9).toBe(true);
        }),
      );
    }
  });

  const damaged: [string, unknown, number[]][] = [
    // [what, plan, slots that get a rectangle]
    [
      'slot beyond the list',
      {
        panels: [{ tree: row(0.5, leaf(0), leaf(5)), band: 'full' }],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 2,
      },
      [0],
    ],
    [
      'negative and fractional slots',
      {
        panels: [{ tree: row(0.5, leaf(-1), row(0.5, leaf(1.5), leaf(1))), band: 'full' }],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 2,
      },
      [1],
    ],
    [
      'ratio above 1',
      {
        panels: [{ tree: row(7, leaf(0), leaf(1)), band: 'full' }],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 2,
      },
      [0, 1],
    ],
    [
      'ratio below 0',
      {
        panels: [{ tree: col(-2, leaf(0), leaf(1)), band: 'full' }],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 2,
      },
      [0, 1],
    ],
    [
      'missing ratio',
      {
        panels: [{ tree: { kind: 'split', orient: 'row', a: leaf(0), b: leaf(1) }, band: 'full' }],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 2,
      },
      [0, 1],
    ],
    [
      'missing children and orientation',
      {
        panels: [
          { tree: { kind: 'split', orient: 'row', ratio: 0.5, a: leaf(0) }, band: 'full' },
          { tree: { kind: 'split', ratio: 0.5, a: leaf(1), b: leaf(1) }, band: 'full' },
        ],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 2,
      },
      [0],
    ],
    [
      'unknown node kinds and nulls',
      {
        panels: [
          { tree: { kind: 'blob', slot: 0 }, band: 'full' },
          null,
          3,
          { band: 'full' },
          { tree: leaf(1), band: 'full' },
        ],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 2,
      },
      [1],
    ],
    [
      'band name of the other kind of plan',
      {
        panels: [
          { tree: leaf(0), band: 'full' },
          { tree: leaf(1), band: 'left' },
        ],
        centerpiece: { aspect: 1 },
        centerpieceSlot: 2,
        slotCount: 3,
      },
      [1, 2],
    ],
    [
      'band in a plain plan',
      {
        panels: [
          { tree: leaf(0), band: 'top' },
          { tree: leaf(1), band: 'constructor' },
        ],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 2,
      },
      [],
    ],
    [
      'centre slot out of range',
      {
        panels: [{ tree: leaf(0), band: 'top' }],
        centerpiece: { aspect: 1 },
        centerpieceSlot: 9,
        slotCount: 2,
      },
      [0],
    ],
    [
      'unusable centre aspect',
      { panels: [], centerpiece: { aspect: 'wide' }, centerpieceSlot: 0, slotCount: 1 },
      [0],
    ],
    ['missing panels', { centerpiece: null, centerpieceSlot: -1, slotCount: 2 }, []],
    [
      'missing slot count',
      { panels: [{ tree: leaf(0), band: 'full' }], centerpiece: null, centerpieceSlot: -1 },
      [],
    ],
    [
      'absurd slot count',
      {
        panels: [{ tree: leaf(0), band: 'full' }],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: 1e12,
      },
      [],
    ],
    [
      'negative slot count',
      {
        panels: [{ tree: leaf(0), band: 'full' }],
        centerpiece: null,
        centerpieceSlot: -1,
        slotCount: -4,
      },
      [],
    ],
  ];

  it.each(damaged)('copes with a stored plan with %s', (_, plan, filled) => {
    const inner: Rect = { x: 0, y: 0, w: 400, h: 300 };
    const stored = plan as LayoutPlan;
    const rects = planRects(stored, inner, 10, 0.4);
    const expectedLength =
      typeof stored.slotCount === 'number' && stored.slotCount >= 0 && stored.slotCount < 1e6
        ? stored.slotCount
        : 0;
    expect(rects).toHaveLength(expectedLength);
    expect(Object.keys(rects)).toEqual(Array.from({ length: expectedLength }, (_, i) => String(i)));
    const present = rects.flatMap((rect, i) => (rect === null ? [] : [i]));
    expect(present).toEqual(filled);
    for (const rect of rects) {
      if (rect === null) continue;
      for (const value of [rect.x, rect.y, rect.w, rect.h])
        expect(Number.isFinite(value)).toBe(true);
      expect(rect.w).toBeGreaterThanOrEqual(0);
      expect(rect.h).toBeGreaterThanOrEqual(0);
    }
  });

  it('handles a deeply nested stored tree without running out of stack', () => {
    let tree: LayoutNode = leaf(0);
    for (let depth = 0; depth < 200000; depth++) tree = row(0.5, leaf(1), tree);
    const rects = planRects(
      { panels: [{ tree, band: 'full' }], centerpiece: null, centerpieceSlot: -1, slotCount: 2 },
      { x: 0, y: 0, w: 10, h: 10 },
      0,
      0.4,
    );
    expect(rects[0]).not.toBeNull();
    expect(rects[1]).not.toBeNull();
  });

  it('leaves a panel’s slots empty when the plan’s kind lacks its band', () => {
    const plain = makePlainPlan(2, { x: 0, y: 0, w: 10, h: 10 }, mulberry32(1));
    const asCentrepiece: LayoutPlan = {
      ...plain,
      centerpiece: { aspect: 1 },
      centerpieceSlot: 1,
      slotCount: 2,
    };
    const rects = planRects(asCentrepiece, { x: 0, y: 0, w: 10, h: 10 }, 0, 0.4);
    expect(rects[0]).toBeNull();
    expect(rects[1]).toEqual({ x: 3, y: 3, w: 4, h: 4 });
  });
});
