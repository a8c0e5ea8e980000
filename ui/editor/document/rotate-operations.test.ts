import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CellShapes } from '../../arrange';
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
    ['a band photo among cells shaped like their photos re-arranges', 'photo', false, 1],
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
});
