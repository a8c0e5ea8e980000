import { describe, expect, it } from 'vitest';
import { arrange } from './arrange';
import type { ArrangeInput } from './types';
import { handleArrangeRequest, type ArrangeWorkerMessage } from './worker-protocol';

function input(candidates: number): ArrangeInput {
  return {
    seed: 11,
    candidates,
    photos: ['a', 'b', 'c'].map((id) => ({
      id,
      width: 300,
      height: 200,
      faces: [],
      focusX: 0.5,
      focusY: 0.5,
      thumb: '',
    })),
    colourKeys: {},
    inner: { x: 10, y: 10, w: 800, h: 600 },
    spacing: 8,
    centerScale: 0.4,
    centerpiece: null,
    lockedIds: [],
    lockedCentres: [],
    colourSort: { enabled: false, axis: 'horizontal' },
  };
}

function run(token: number, data: ArrangeInput): ArrangeWorkerMessage[] {
  const posted: ArrangeWorkerMessage[] = [];
  handleArrangeRequest({ token, input: data }, (message) => posted.push(structuredClone(message)));
  return posted;
}

describe('layout worker messages', () => {
  it('posts progress after each candidate, then the result, all with the request’s token', () => {
    const posted = run(7, input(3));
    expect(posted).toEqual([
      { token: 7, progress: { current: 1, total: 3 } },
      { token: 7, progress: { current: 2, total: 3 } },
      { token: 7, progress: { current: 3, total: 3 } },
      { token: 7, result: arrange(input(3)) },
    ]);
    expect(Object.keys(posted[3])).toEqual(['token', 'result']);
  });

  it('posts a result message holding null for zero candidates, and no progress', () => {
    const posted = run(2, input(0));
    expect(posted).toEqual([{ token: 2, result: null }]);
    expect(Object.hasOwn(posted[0], 'result')).toBe(true);
  });

  it('keeps nothing between requests', () => {
    const first = run(1, input(2));
    run(2, { ...input(4), seed: 999 });
    expect(run(3, input(2)).map((m) => ({ ...m, token: 1 }))).toEqual(first);
  });

  it('answers a range of candidates with their best, its index and score', () => {
    const posted: ArrangeWorkerMessage[] = [];
    handleArrangeRequest({ token: 5, input: input(4), range: { first: 2, count: 2 } }, (message) =>
      posted.push(structuredClone(message)),
    );
    expect(posted.slice(0, 2)).toEqual([
      { token: 5, progress: { current: 1, total: 2 } },
      { token: 5, progress: { current: 2, total: 2 } },
    ]);
    expect(Object.keys(posted[2])).toEqual(['token', 'best']);
    const { best } = posted[2] as { best: { index: number; score: number } };
    expect(best.index).toBe(2); // no faces: equal scores, the range's first wins
    expect(best.score).toBe(3);
  });

  it('lets an exception escape so that the page sees the worker fail', () => {
    const broken = { ...input(1), photos: undefined } as unknown as ArrangeInput;
    expect(() => run(4, broken)).toThrow();
  });
});
