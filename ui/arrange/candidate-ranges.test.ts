import { describe, expect, it } from 'vitest';
import { arrange, arrangeCandidates, bestCandidate, splitCandidates } from './arrange';
import { arrangeInput, cameraPhotos, photo } from './test-fixtures';
import type { ArrangeInput, ScoredCandidate } from './types';
import { handleArrangeRequest, type ArrangeWorkerMessage } from './worker-protocol';

describe('splitCandidates', () => {
  it.each([
    [5, 2, [3, 2]],
    [18, 4, [5, 5, 4, 4]],
    [9, 1, [9]],
    [5, 8, [1, 1, 1, 1, 1]],
    [0, 3, [0]],
    [7, 0, [7]],
  ])('%i candidates over %i parts have sizes %j, in order and without gaps', (n, parts, sizes) => {
    const ranges = splitCandidates(n, parts);
    expect(ranges.map((range) => range.count)).toEqual(sizes);
    let next = 0;
    for (const range of ranges) {
      expect(range.first).toBe(next);
      next += range.count;
    }
    expect(next).toBe(n);
  });
});

describe('bestCandidate', () => {
  const candidate = (index: number, score: number): ScoredCandidate => ({
    index,
    score,
    plan: { panels: [], centerpiece: null, centerpieceSlot: -1, slotCount: 0 },
    assignment: [],
  });

  it('takes the highest score and, of equal scores, the lowest index in any order', () => {
    expect(bestCandidate([candidate(3, 2), candidate(1, 2), null])?.index).toBe(1);
    expect(bestCandidate([candidate(0, 1), candidate(4, 1.5)])?.index).toBe(4);
    expect(bestCandidate([null, null])).toBeNull();
  });
});

/** The run searched in `parts` ranges as the layout workers do, their answers merged. */
function searchInRanges(input: ArrangeInput, parts: number): ScoredCandidate | null {
  const bests: (ScoredCandidate | null)[] = [];
  for (const range of splitCandidates(input.candidates, parts)) {
    handleArrangeRequest({ token: 1, input, range }, (message: ArrangeWorkerMessage) => {
      if ('best' in message) bests.push(structuredClone(message.best));
    });
  }
  return bestCandidate(bests);
}

const photos = cameraPhotos(60, 7);
const cases: [string, ArrangeInput][] = [
  ['faces', arrangeInput(photos, { seed: 5, candidates: 7 })],
  [
    'colour sort',
    arrangeInput(photos, {
      seed: 9,
      candidates: 7,
      colourKeys: Object.fromEntries(photos.map((p, i) => [p.id, (i * 37) % 11])),
      colourSort: { enabled: true, axis: 'vertical' },
    }),
  ],
  [
    'locks and a centre photo',
    arrangeInput(photos, {
      seed: 3,
      candidates: 5,
      centerpiece: { aspect: 1.5, photoId: photos[0].id },
      lockedIds: [photos[4].id, photos[9].id],
      lockedCentres: [
        { id: photos[4].id, x: 100, y: 100 },
        { id: photos[9].id, x: 900, y: 600 },
      ],
      spacing: 6,
    }),
  ],
  [
    'a text box',
    arrangeInput([photo('a'), photo('b', 200, 300)], {
      candidates: 4,
      centerpiece: { aspect: 2, photoId: null },
    }),
  ],
  [
    'cells shaped like their photos',
    arrangeInput(photos, { seed: 2, candidates: 7, spacing: 6, cellShapes: 'photo' }),
  ],
  [
    'photo-shaped cells, locks, colour sort and a centre photo',
    arrangeInput(photos, {
      seed: 4,
      candidates: 6,
      spacing: 6,
      cellShapes: 'photo',
      centerpiece: { aspect: 1.5, photoId: photos[0].id },
      colourKeys: Object.fromEntries(photos.map((p, i) => [p.id, (i * 13) % 7])),
      colourSort: { enabled: true, axis: 'horizontal' },
      lockedIds: [photos[2].id],
      lockedCentres: [{ id: photos[2].id, x: 500, y: 300 }],
    }),
  ],
];

describe('a run searched in ranges', () => {
  it.each(cases)('with %s gives the whole run’s result for any number of ranges', (_, input) => {
    const whole = arrange(input);
    for (const parts of [1, 2, 3, 4, 8]) {
      const merged = searchInRanges(input, parts);
      expect(merged && { plan: merged.plan, assignment: merged.assignment }).toEqual(whole);
    }
  });

  it('picks a later candidate when it scores higher, wherever the range boundaries fall', () => {
    const input = cases[1][1];
    const winner = arrangeCandidates(input, { first: 0, count: input.candidates });
    expect(winner?.index).toBeGreaterThan(0);
    for (const parts of [2, 3, 7]) expect(searchInRanges(input, parts)?.index).toBe(winner?.index);
  });

  it('counts progress within each range', () => {
    const input = arrangeInput(photos.slice(0, 10), { candidates: 5 });
    const calls: number[][] = [];
    arrangeCandidates(input, { first: 3, count: 2 }, (current, total) =>
      calls.push([current, total]),
    );
    expect(calls).toEqual([
      [1, 2],
      [2, 2],
    ]);
  });
});
