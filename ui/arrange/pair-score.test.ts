import { describe, expect, it } from 'vitest';
import { aspectPenalty, faceCoverage } from './framing';
import { PairScorer } from './pair-score';
import { mulberry32 } from './random';
import type { FramedPhoto, Rect } from './types';

describe('PairScorer', () => {
  const random = mulberry32(21);
  const shapes: [number, number][] = [
    [300, 200],
    [200, 300],
    [400, 300],
  ];
  const photos: FramedPhoto[] = Array.from({ length: 24 }, (_, i) => {
    const [width, height] = shapes[i % 3];
    const faces = i % 4 === 0 ? [{ x: random() * 0.7, y: random() * 0.7, w: 0.2, h: 0.25 }] : [];
    return { width, height, faces, focusX: 0.5, focusY: 0.5 };
  });
  const cells: Rect[] = photos.map((_, j) =>
    j % 7 === 3
      ? { x: j, y: 0, w: 0, h: 40 }
      : { x: j * 50, y: 0, w: 20 + random() * 300, h: 20 + random() * 300 },
  );

  it('builds every cost bit for bit as 1 − coverage + 0.08 × penalty', () => {
    const n = photos.length;
    const { costs, coverages } = new PairScorer().costMatrix(photos, cells);
    photos.forEach((photo, i) =>
      cells.forEach((cell, j) => {
        if (cell.w === 0) return;
        expect(coverages[i * n + j]).toBe(faceCoverage(photo, cell));
        expect(costs[i * n + j]).toBe(
          1 - faceCoverage(photo, cell) + 0.08 * aspectPenalty(photo, cell),
        );
      }),
    );
  });

  it('gives a cell without area no coverage and a large finite cost', () => {
    const n = photos.length;
    const { costs, coverages } = new PairScorer().costMatrix(photos, cells);
    for (let i = 0; i < n; i++) {
      expect(coverages[i * n + 3]).toBe(0);
      expect(Number.isFinite(costs[i * n + 3])).toBe(true);
      for (let j = 0; j < n; j++)
        if (j % 7 !== 3) expect(costs[i * n + 3]).toBeGreaterThan(costs[i * n + j]);
    }
  });

  it('reuses its buffers without leaking values between calls', () => {
    const scorer = new PairScorer();
    scorer.costMatrix(photos, cells);
    const small = scorer.costMatrix(photos.slice(0, 2), cells.slice(0, 2));
    expect(small.costs[1]).toBe(
      1 - faceCoverage(photos[0], cells[1]) + 0.08 * aspectPenalty(photos[0], cells[1]),
    );
    expect(small.costs[2]).toBe(
      1 - faceCoverage(photos[1], cells[0]) + 0.08 * aspectPenalty(photos[1], cells[0]),
    );
  });
});
