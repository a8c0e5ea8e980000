import { beforeEach, describe, expect, it, vi } from 'vitest';
import { arrange, planRects } from '../../arrange';
import type { ArrangeResult, CellShapes, LayoutPlan, Rect } from '../../arrange';
import { arrangeInput } from '../../arrange/test-fixtures';
import { onArrangementRequest } from './arrange-requests';
import { doc } from './store';
import { GRID_2X2, testPhoto, useDocument } from './test-document';
import { rotatePhoto, turnFace } from './rotate-operations';

const arrangeRequests = vi.fn();
onArrangementRequest(arrangeRequests);

beforeEach(() => arrangeRequests.mockClear());

/** Stands in for the canvas: marks the thumbnail as turned once more. */
const turnMark = async (thumb: string) => `${thumb}↻`;

function usePhoto(): void {
  useDocument(
    [
      testPhoto('a', 4000, 3000, {
        faces: [
          { x: 0.1, y: 0.2, w: 0.15, h: 0.2 },
          { x: 0.6, y: 0.05, w: 0.3, h: 0.25 },
        ],
        focusX: 0.3,
        focusY: 0.8,
        zoom: 1.5,
        manual: true,
        fit: 'cover',
      }),
      testPhoto('b'),
    ],
    GRID_2X2,
    ['a', 'b'],
  );
}

describe('rotatePhoto', () => {
  it('turns the size, faces and focus clockwise, and four turns come back', async () => {
    usePhoto();
    const photo = doc.photos[0];
    const original = JSON.parse(JSON.stringify(photo)) as typeof photo;
    await rotatePhoto('a', turnMark);
    expect(photo).toMatchObject({
      rotation: 90,
      width: 3000,
      height: 4000,
      manual: true,
      zoom: 1.5,
      fit: 'cover',
    });
    // The focus at 30 % across, 80 % down lands 20 % across, 30 % down after a clockwise turn.
    expect(photo.focusX).toBeCloseTo(0.2);
    expect(photo.focusY).toBeCloseTo(0.3);
    expect(photo.faces[0]).toEqual({ x: expect.closeTo(0.6) as number, y: 0.1, w: 0.2, h: 0.15 });
    for (let turn = 0; turn < 3; turn++) await rotatePhoto('a', turnMark);
    expect(photo.rotation).toBe(0);
    expect(photo.thumb).toBe(`${original.thumb}↻↻↻↻`);
    expect([photo.width, photo.height]).toEqual([4000, 3000]);
    expect(photo.focusX).toBeCloseTo(original.focusX);
    expect(photo.focusY).toBeCloseTo(original.focusY);
    photo.faces.forEach((face, i) => {
      const before = original.faces[i];
      for (const key of ['x', 'y', 'w', 'h'] as const) expect(face[key]).toBeCloseTo(before[key]);
    });
    expect(arrangeRequests).not.toHaveBeenCalled();
  });

  it('keeps a face inside the photo at every turn', () => {
    let face = { x: 0.8, y: 0.05, w: 0.2, h: 0.1 };
    for (let turn = 0; turn < 4; turn++) {
      face = turnFace(face);
      expect(face.x).toBeGreaterThanOrEqual(0);
      expect(face.x + face.w).toBeLessThanOrEqual(1 + 1e-12);
      expect(face.y + face.h).toBeLessThanOrEqual(1 + 1e-12);
    }
  });

  it.each<[string, CellShapes, boolean, number]>([
    ['the centre photo among varied cells re-arranges', 'varied', true, 1],
    ['a band photo among varied cells keeps the plan', 'varied', false, 0],
    [
      'a band photo among cells shaped like their photos refits its part of the plan',
      'photo',
      false,
      0,
    ],
    ['the centre photo among cells shaped like their photos re-arranges once', 'photo', true, 1],
  ])('turning %s', async (_, cellShapes, isCentre, requests) => {
    usePhoto();
    doc.layout.cellShapes = cellShapes;
    if (isCentre) doc.centerpiece = { kind: 'photo', id: 'a' };
    await rotatePhoto('a', turnMark);
    expect(arrangeRequests).toHaveBeenCalledTimes(requests);
  });

  it('changes nothing when the thumbnail cannot be decoded or changed meanwhile', async () => {
    usePhoto();
    const photo = doc.photos[0];
    await rotatePhoto('a', async () => null);
    expect(photo.rotation).toBeUndefined();
    await rotatePhoto('a', async (thumb) => {
      photo.thumb = 'data:image/jpeg;base64,replaced';
      return `${thumb}↻`;
    });
    expect(photo.rotation).toBeUndefined();
    expect(photo.width).toBe(4000);
    await rotatePhoto('a', async () => {
      throw new Error('no canvas');
    });
    expect(photo.thumb).toBe('data:image/jpeg;base64,replaced');
  });

  it('ignores a second turn of the same photo while one is under way', async () => {
    usePhoto();
    let finish: (value: string) => void = () => undefined;
    const slow = () => new Promise<string>((resolve) => (finish = resolve));
    const first = rotatePhoto('a', slow);
    const second = rotatePhoto('a', turnMark);
    await second;
    finish('data:image/jpeg;base64,turned');
    await first;
    expect(doc.photos[0].rotation).toBe(90);
    await rotatePhoto('a', turnMark);
    expect(doc.photos[0].rotation).toBe(180);
  });

  it.each([
    ['unlocked', 'p7', []],
    ['beside a locked photo', 'p2', ['p5', 'p9']],
    ['when it is itself locked', 'p4', ['p4']],
  ])(
    'in "Match photos", turning a photo %s refits only around it: swaps and locked cells stay',
    async (_, turned, locks) => {
      const photos = Array.from({ length: 12 }, (__, i) =>
        testPhoto(`p${i}`, ...(i % 3 === 0 ? [3000, 4000] : [4000, 3000])),
      );
      const input = arrangeInput(photos, { inner: { x: 0, y: 0, w: 1000, h: 800 }, seed: 5 });
      const result = arrange({ ...input, cellShapes: 'photo' }) as ArrangeResult;
      useDocument(photos, result.plan, [...result.assignment]);
      doc.layout.cellShapes = 'photo';
      doc.layout.lockedIds = [...locks];
      // A swap by hand of two photos of the same shape.
      const [first, second] = [
        doc.layout.assignment.indexOf('p1'),
        doc.layout.assignment.indexOf('p2'),
      ];
      doc.layout.assignment[first] = 'p2';
      doc.layout.assignment[second] = 'p1';
      const assignment = [...doc.layout.assignment];
      const cellOf = (id: string) =>
        planRects(doc.layout.plan as LayoutPlan, { x: 0, y: 0, w: 1000, h: 800 }, 0, 0.4)[
          doc.layout.assignment.indexOf(id)
        ] as Rect;
      const lockedBefore = locks.filter((id) => id !== turned).map(cellOf);
      arrangeRequests.mockClear();
      await rotatePhoto(turned, turnMark);
      expect(arrangeRequests).not.toHaveBeenCalled();
      expect(doc.layout.assignment).toEqual(assignment);
      locks
        .filter((id) => id !== turned)
        .forEach((id, i) => {
          const now = cellOf(id);
          for (const key of ['x', 'y', 'w', 'h'] as const)
            expect(now[key]).toBeCloseTo(lockedBefore[i][key], 6);
        });
      const areas = doc.photos.map((photo) => {
        const cell = cellOf(photo.id);
        const off = cell.w / cell.h / (photo.width / photo.height);
        expect(Math.max(off, 1 / off)).toBeLessThan(1.15);
        return cell.w * cell.h;
      });
      expect(areas.reduce((sum, area) => sum + area, 0)).toBeCloseTo(1000 * 800, 3);
    },
  );
});
