import { describe, expect, it } from 'vitest';
import { assignByColour, assignByCost, assignWithLocks, nearestFreeCell } from './assign';
import { aspectPenalty, faceCoverage } from './framing';
import { photo } from './test-fixtures';
import type { ArrangePhoto, Cell, Point, Rect } from './types';

const rect = (x: number, y: number, w: number, h: number): Rect => ({ x, y, w, h });
/** Square cells of side `side`, their top-left corners at `corners`. */
const squares = (side: number, ...corners: [number, number][]): Rect[] =>
  corners.map(([x, y]) => rect(x, y, side, side));
const noLocks = new Map<string, Point>();

describe('assignByCost', () => {
  it('gives the first photo the first of two identical cells', () => {
    const cells = [rect(0, 0, 100, 100), rect(200, 0, 100, 100)];
    expect(assignByCost(cells, [photo('a'), photo('b')]).assignment).toEqual(['a', 'b']);
  });

  it('matches shapes, and scores kept faces only', () => {
    const cells = [rect(0, 0, 100, 150), rect(200, 0, 150, 100)];
    const result = assignByCost(cells, [photo('wide', 300, 200), photo('tall', 200, 300)]);
    expect(result.assignment).toEqual(['tall', 'wide']);
    expect(result.score).toBe(2);
  });

  it('sums the coverage of the matched pairs', () => {
    const withFace = photo('face', 300, 200, { faces: [{ x: 0.45, y: 0.1, w: 0.1, h: 0.15 }] });
    const cells = [rect(0, 0, 300, 200), rect(400, 0, 40, 400)];
    const result = assignByCost(cells, [withFace, photo('plain', 200, 300)]);
    const faceCell = cells[result.assignment.indexOf('face')];
    expect(result.score).toBe(1 + faceCoverage(withFace, faceCell));
  });

  it('needs as many cells as photos', () => {
    expect(() => assignByCost([rect(0, 0, 1, 1)], [photo('a'), photo('b')])).toThrow(RangeError);
  });
});

describe('nearestFreeCell', () => {
  const cells: Cell[] = [rect(0, 0, 10, 10), null, rect(20, 0, 10, 10), rect(40, 0, 10, 10)];

  it('takes the lowest index of equal distances', () => {
    expect(nearestFreeCell(cells, new Set(), { x: 15, y: 5 })).toBe(0);
  });

  it('skips used and empty entries', () => {
    expect(nearestFreeCell(cells, new Set([0]), { x: 0, y: 0 })).toBe(2);
    expect(nearestFreeCell(cells, new Set([0, 2, 3]), { x: 0, y: 0 })).toBe(-1);
  });

  it('measures from the cell centre', () => {
    expect(
      nearestFreeCell([rect(0, 0, 100, 10), rect(40, 20, 10, 10)], new Set(), { x: 45, y: 22 }),
    ).toBe(1);
  });
});

describe('assignWithLocks', () => {
  // A row of four equal cells, centres at x = 5, 25, 45, 65.
  const row = squares(10, [0, 0], [20, 0], [40, 0], [60, 0]);
  const photos = ['a', 'b', 'c', 'd'].map((id) => photo(id, 100, 100));

  it('puts locked photos in their nearest free cells in lock order, the rest by cost', () => {
    const centres = new Map([
      ['c', { x: 24, y: 5 }],
      ['a', { x: 25, y: 5 }],
    ]);
    // c is locked first and takes cell 1, which a was nearer to; a then takes the
    // nearer of cells 0 and 2, equally far: cell 0.
    const result = assignWithLocks(row, photos, ['c', 'a'], centres);
    expect(result.assignment).toEqual(['a', 'c', 'b', 'd']);
    expect(result.score).toBe(4);
  });

  it('ignores unknown locked ids and places locked photos without a centre like the others', () => {
    const centres = new Map([
      ['zz', { x: 5, y: 5 }],
      ['d', { x: 5, y: 5 }],
    ]);
    expect(assignWithLocks(row, photos, ['zz', 'b', 'd'], centres).assignment).toEqual([
      'd',
      'a',
      'b',
      'c',
    ]);
  });

  it('places a photo locked twice once', () => {
    const centres = new Map([['b', { x: 65, y: 5 }]]);
    const { assignment } = assignWithLocks(row, photos, ['b', 'b'], centres);
    expect([...assignment].sort()).toEqual(['a', 'b', 'c', 'd']);
    expect(assignment[3]).toBe('b');
  });

  it('leaves empty cells out', () => {
    const cells: Cell[] = [rect(0, 0, 10, 10), null, rect(40, 0, 10, 10)];
    expect(assignWithLocks(cells, [photo('a'), photo('b')], [], noLocks).assignment).toEqual([
      'a',
      null,
      'b',
    ]);
  });

  it('places every photo, with a finite score, in cells without area', () => {
    const flat: Rect[] = [
      rect(0, 0, 0, 10),
      rect(10, 0, -5, 10),
      rect(20, 0, 0, 0),
      rect(30, 0, 10, 10),
    ];
    const withFace = photo('f', 300, 200, { faces: [{ x: 0.4, y: 0.4, w: 0.1, h: 0.1 }] });
    const result = assignWithLocks(
      flat,
      [photo('a'), withFace, photo('b'), photo('c')],
      ['a'],
      new Map([['a', { x: 0, y: 5 }]]),
    );
    expect([...result.assignment].sort()).toEqual(['a', 'b', 'c', 'f']);
    expect(result.assignment[0]).toBe('a');
    expect(Number.isFinite(result.score)).toBe(true);
    // Only the one cell with area counts: coverage 1 there, 0 in the others.
    expect(result.score).toBeCloseTo(1, 12);
  });
});

describe('assignByColour', () => {
  // Two columns of two cells, listed out of reading order.
  const grid = squares(90, [100, 0], [0, 100], [0, 0], [100, 100]);
  const keys = new Map([
    ['dark', 0.9],
    ['light', 0.1],
    ['mid1', 0.5],
    ['mid2', 0.5],
  ]);
  const key = (p: ArrangePhoto): number => keys.get(p.id) ?? 0.5;
  const photos = ['dark', 'mid1', 'light', 'mid2'].map((id) => photo(id, 100, 100));

  it('fills columns left to right and each top to bottom, equal keys in input order', () => {
    const { assignment } = assignByColour(grid, photos, [], noLocks, 'horizontal', key);
    // Order of cells: 2 (left top), 1 (left bottom), 0 (right top), 3 (right bottom).
    expect(assignment).toEqual(['mid2', 'mid1', 'light', 'dark']);
  });

  it('fills rows top to bottom along the vertical axis', () => {
    const { assignment } = assignByColour(grid, photos, [], noLocks, 'vertical', key);
    // Order of cells: 2 (top left), 0 (top right), 1 (bottom left), 3 (bottom right).
    expect(assignment).toEqual(['mid1', 'mid2', 'light', 'dark']);
  });

  it('places locked photos first and scores coverage less the weighted shape mismatch', () => {
    const mixed = [photo('dark', 300, 100), photo('light', 100, 300), photo('mid1', 100, 100)];
    const cells = squares(90, [0, 0], [100, 0], [200, 0]);
    const result = assignByColour(
      cells,
      mixed,
      ['dark'],
      new Map([['dark', { x: 140, y: 40 }]]),
      'horizontal',
      key,
    );
    expect(result.assignment).toEqual(['light', 'dark', 'mid1']);
    const expected =
      1 -
      0.08 * aspectPenalty(mixed[0], cells[1]) +
      (1 - 0.08 * aspectPenalty(mixed[1], cells[0])) +
      (1 - 0.08 * aspectPenalty(mixed[2], cells[2]));
    expect(result.score).toBeCloseTo(expected, 12);
  });

  it('places only as many photos as there are free cells', () => {
    const { assignment } = assignByColour(grid.slice(0, 2), photos, [], noLocks, 'horizontal', key);
    expect(assignment).toEqual(['mid1', 'light']);
  });
});
