import { describe, expect, it } from 'vitest';
import { leavesOf } from './fitted-tree';
import { shapeError } from './photo-tree';
import { mulberry32 } from './random';
import { SmallBandCatalog } from './small-band';

// Four 4:3 landscapes (0–3), four 3:4 portraits (4–7) and one 16:9 (8).
const ASPECTS = [4 / 3, 4 / 3, 4 / 3, 4 / 3, 3 / 4, 3 / 4, 3 / 4, 3 / 4, 16 / 9];
const SPACING = 20;

describe('choosing the photos of a small band', () => {
  it.each<[string, number, number, number, string[] | null, number]>([
    // No one photo comes near; several groups of four do (two 4:3 over two 3:4, say).
    ['a near-square band', 960, 1000, 4, null, 0.01],
    ['a wide strip', 4040, 1000, 4, ['4:3', '4:3', '4:3'], 0.001],
    ['a wide strip with room for two', 4040, 1000, 2, ['16:9', '4:3'], 0.4],
    ['a band of one portrait', 750, 1000, 4, ['3:4'], 1e-9],
  ])('%s takes the photos that fill it best', (_, w, h, most, shapes, tolerance) => {
    const catalog = new SmallBandCatalog(ASPECTS, SPACING);
    const pool = ASPECTS.map((_, i) => i);
    const picked = catalog.pick(pool, { w, h }, 1, most, mulberry32(3));
    expect(picked).not.toBeNull();
    const { items, tree } = picked as NonNullable<typeof picked>;
    const name = (aspect: number) => (aspect === 4 / 3 ? '4:3' : aspect === 3 / 4 ? '3:4' : '16:9');
    if (shapes !== null) expect(items.map((i) => name(ASPECTS[i])).sort()).toEqual(shapes.sort());
    expect(items.length).toBeLessThanOrEqual(most);
    expect(shapeError(tree, w, h)).toBeLessThan(tolerance);
    // The taken photos leave the pool; the tree shows exactly them.
    expect([...pool, ...items].sort((p, q) => p - q)).toEqual(ASPECTS.map((_, i) => i));
    expect(
      leavesOf(tree)
        .map((leaf) => leaf.photo)
        .sort(),
    ).toEqual([...items].sort());
  });

  it('takes only photos still in the pool, and none from an empty one', () => {
    const catalog = new SmallBandCatalog(ASPECTS, SPACING);
    // Without portraits the near-square band must make do with landscapes and the 16:9.
    const pool = [0, 1, 8];
    const picked = catalog.pick(pool, { w: 960, h: 1000 }, 2, 4, mulberry32(1));
    expect(picked?.items.every((i) => [0, 1, 8].includes(i))).toBe(true);
    expect(catalog.pick([], { w: 960, h: 1000 }, 2, 4, mulberry32(1))).toBeNull();
  });
});
