import { describe, expect, it } from 'vitest';
import { mulberry32 } from './random';

/** The generator written out on unsigned 32-bit words with BigInt, one step at a time. */
function wordByWord(seed: number): () => number {
  const mask = (1n << 32n) - 1n;
  let state = BigInt(seed >>> 0);
  return () => {
    state = (state + 0x6d2b79f5n) & mask;
    let z = ((state ^ (state >> 15n)) * (state | 1n)) & mask;
    z = ((z + (((z ^ (z >> 7n)) * (z | 61n)) & mask)) & mask) ^ z;
    return Number((z ^ (z >> 14n)) & mask) / 4294967296;
  };
}

describe('mulberry32', () => {
  it.each([
    [0, [0.26642920868471265, 0.0003297457005828619, 0.2232720274478197, 0.1462021479383111]],
    [1, [0.6270739405881613, 0.002735721180215478, 0.5274470399599522, 0.9810509674716741]],
    [42, [0.6011037519201636, 0.44829055899754167, 0.8524657934904099, 0.6697340414393693]],
    [
      4294967294,
      [0.1577923847362399, 0.04910933715291321, 0.7769853791687638, 0.16885358770377934],
    ],
  ])('seed %i gives its fixed first draws', (seed, draws) => {
    const random = mulberry32(seed);
    expect(draws.map(() => random())).toEqual(draws);
  });

  it('matches word-by-word arithmetic over long runs and awkward seeds', () => {
    for (const seed of [0, 7, 0x7fffffff, 0x80000000, 0xffffffff, 123456789]) {
      const fast = mulberry32(seed);
      const slow = wordByWord(seed);
      for (let i = 0; i < 2000; i++) expect(fast()).toBe(slow());
    }
  });

  it('reduces the seed to an unsigned 32-bit integer', () => {
    const draws = (random: () => number) => [random(), random(), random()];
    expect(draws(mulberry32(2 ** 32 + 5))).toEqual(draws(mulberry32(5)));
    expect(draws(mulberry32(-1))).toEqual(draws(mulberry32(4294967295)));
  });

  it('stays in [0, 1)', () => {
    const random = mulberry32(99);
    for (let i = 0; i < 10000; i++) {
      const r = random();
      expect(r >= 0 && r < 1).toBe(true);
    }
  });
});
