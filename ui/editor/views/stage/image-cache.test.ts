import { describe, expect, it } from 'vitest';
import { halvedSizes, levelFor } from './image-cache';

describe('halved copies of a thumbnail', () => {
  it('halve, rounding up, until the shorter side would drop below 16', () => {
    expect(halvedSizes(320, 213)).toEqual([
      { width: 320, height: 213 },
      { width: 160, height: 107 },
      { width: 80, height: 54 },
      { width: 40, height: 27 },
    ]);
    expect(halvedSizes(20, 300)).toEqual([{ width: 20, height: 300 }]);
  });

  it.each([
    [100, 60, 1], // 160 × 107 is the smallest that still covers it
    [80, 54, 2],
    [81, 20, 1],
    [10, 10, 3],
    [400, 300, 0], // larger than the thumbnail: the thumbnail itself
  ])('a photo drawn %i × %i device pixels comes from level %i', (width, height, level) => {
    expect(levelFor(halvedSizes(320, 213), width, height)).toBe(level);
  });
});
