/** A draw function returning doubles in [0, 1). */
export type Random = () => number;

/**
 * Mulberry32 generator over a 32-bit unsigned state. Every run of the engine
 * reproduces its layouts from a seed, so the arithmetic must stay exactly
 * 32-bit: Math.imul keeps a product's low word and `>>> 0` reads it unsigned.
 */
export function mulberry32(seed: number): Random {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let z = Math.imul(state ^ (state >>> 15), state | 1);
    z = (z + Math.imul(z ^ (z >>> 7), z | 61)) ^ z;
    return ((z ^ (z >>> 14)) >>> 0) / 4294967296;
  };
}

/** The numbers 0 to count − 1 in random order. */
export function shuffledOrder(count: number, random: Random): number[] {
  const order = Array.from({ length: count }, (_, i) => i);
  for (let i = count - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [order[i], order[j]] = [order[j], order[i]];
  }
  return order;
}
