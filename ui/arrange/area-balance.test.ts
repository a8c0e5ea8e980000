import { describe, expect, it } from 'vitest';
import { areaTargets, areaUnevenness, balanceAreas, forEachLeafArea } from './area-balance';
import { leavesOf } from './fitted-tree';
import { buildPhotoTree, improveShapes, shapeError } from './photo-tree';
import { mulberry32 } from './random';

const ROOM = { w: 2362, h: 3390, spacing: 35 };

function unevennessOf(
  tree: ReturnType<typeof buildPhotoTree>,
  targets: readonly number[],
): { unevenness: number; smallest: number; largest: number } {
  const logs: number[] = [];
  const areas: number[] = [];
  forEachLeafArea(tree, ROOM.w, ROOM.h, ROOM.spacing, (leaf, area) => {
    logs.push(Math.log(area / targets[leaf.photo]));
    areas.push(area);
  });
  const sorted = [...areas].sort((a, b) => a - b);
  const median = sorted[sorted.length >> 1];
  return {
    unevenness: areaUnevenness(logs),
    smallest: sorted[0] / median,
    largest: sorted[sorted.length - 1] / median,
  };
}

describe('balanceAreas', () => {
  it.each([12, 40, 120])(
    'evens %i cells towards their targets, every photo kept once, the shape kept',
    (count) => {
      const random = mulberry32(count);
      const aspects = Array.from({ length: count }, (_, i) => [4 / 3, 3 / 4, 16 / 9, 1][i % 4]);
      const targets = areaTargets(aspects.map((_, i) => (i % 3 === 0 ? 2 : 0)));
      const tree = buildPhotoTree(
        aspects.map((_, i) => i),
        aspects,
        targets,
        ROOM.w,
        ROOM.h,
        ROOM.spacing,
        random,
      );
      improveShapes([{ root: tree, width: ROOM.w, height: ROOM.h }], ROOM.spacing, (_, n) =>
        Math.floor(random() * n),
      );
      const before = unevennessOf(tree, targets);
      balanceAreas([{ tree, room: ROOM }], targets, random);
      const after = unevennessOf(tree, targets);
      expect(after.unevenness).toBeLessThan(before.unevenness);
      expect(after.smallest).toBeGreaterThanOrEqual(Math.min(before.smallest, 1 / 3));
      expect(after.largest).toBeLessThanOrEqual(Math.max(before.largest, 3));
      expect(shapeError(tree, ROOM.w, ROOM.h)).toBeLessThanOrEqual(0.006 + 1e-9);
      const photos = leavesOf(tree).map((leaf) => leaf.photo);
      expect([...photos].sort((a, b) => a - b)).toEqual(aspects.map((_, i) => i));
      leavesOf(tree).forEach((leaf) => expect(leaf.aspect).toBe(aspects[leaf.photo]));
    },
  );

  it('gives photos with faces the larger target', () => {
    expect(areaTargets([0, 3, 1])).toEqual([1, expect.any(Number), expect.any(Number)]);
    const [none, some] = areaTargets([0, 1]);
    expect(some).toBeGreaterThan(none);
  });
});
