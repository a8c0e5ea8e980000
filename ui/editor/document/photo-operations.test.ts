import { beforeEach, describe, expect, it, vi } from 'vitest';
import { onArrangementRequest } from './arrange-requests';
import { framePhoto } from '../../arrange';
import { doc, ui } from './store';
import { GRID_2X2, col, leaf, plainPlan, row, testPhoto, useDocument } from './test-document';
import {
  beginManual,
  cellAt,
  clearAllPhotos,
  documentCells,
  moveSelection,
  panPhoto,
  removePhoto,
  resetCrop,
  setPhotoFit,
  swapSlots,
  zoomPhoto,
} from './photo-operations';

const arrangeRequests = vi.fn();
onArrangementRequest(arrangeRequests);

beforeEach(() => arrangeRequests.mockClear());

function useGrid(): void {
  useDocument(
    ['a', 'b', 'c', 'd'].map((id) => testPhoto(id)),
    GRID_2X2,
    ['a', 'b', 'c', 'd'],
  );
}

describe('cell geometry', () => {
  it('resolves the plan inside the margin and hits cells edges included, gaps excluded', () => {
    useGrid();
    doc.style.marginMm = 10; // 38 px at 96 DPI
    doc.style.spacingMm = 5; // 19 px
    const cells = documentCells();
    expect(cells[0]).toEqual({ x: 38, y: 38, w: (924 - 19) / 2, h: (724 - 19) / 2 });
    const first = cells[0]!;
    expect(cellAt({ x: first.x, y: first.y })).toBe(0);
    expect(cellAt({ x: first.x + first.w, y: first.y + first.h })).toBe(0);
    expect(cellAt({ x: first.x + first.w + 5, y: 100 })).toBeNull(); // the gap
    expect(cellAt({ x: 10, y: 10 })).toBeNull(); // the margin
    expect(cellAt({ x: 990, y: 790 })).toBeNull();
    expect(cellAt({ x: 900, y: 700 })).toBe(3);
  });

  it('has no cells without a plan', () => {
    useDocument([], null, []);
    expect(documentCells()).toEqual([]);
    expect(cellAt({ x: 1, y: 1 })).toBeNull();
  });
});

describe('moveSelection', () => {
  // Slots: 0 left half; 1 top right; 2 middle right; 3 bottom right (three rows on the right).
  const plan = plainPlan(row(0.5, leaf(0), col(1 / 3, leaf(1), col(0.5, leaf(2), leaf(3)))), 4);

  it.each([
    {
      from: null,
      dx: 1,
      dy: 0,
      to: 2,
      why: 'nothing selected starts at slot 0, nearest to the line',
    },
    {
      from: 0,
      dx: 1,
      dy: 0,
      to: 2,
      why: 'the cell level with the centre beats nearer off-line ones',
    },
    { from: 2, dx: 0, dy: -1, to: 1, why: 'up' },
    { from: 2, dx: 0, dy: 1, to: 3, why: 'down' },
    { from: 1, dx: -1, dy: 0, to: 0, why: 'left from the top right' },
    { from: 0, dx: -1, dy: 0, to: 0, why: 'nothing lies to the left: the selection stays' },
    { from: 1, dx: 0, dy: -1, to: 1, why: 'nothing above' },
  ])('$why', ({ from, dx, dy, to }) => {
    useDocument([], plan, []);
    ui.selectedSlot = from;
    moveSelection(dx, dy);
    expect(ui.selectedSlot).toBe(to);
  });

  it('follows a diagonal arrow and takes the first slot of equal cost', () => {
    useDocument([], GRID_2X2, []);
    ui.selectedSlot = 0;
    moveSelection(1, 1);
    expect(ui.selectedSlot).toBe(3);
    // Slots 1 and 2 lie symmetrically above and below the line to the right of slot 0.
    useDocument([], plainPlan(row(0.5, leaf(0), col(0.5, leaf(1), leaf(2))), 3), []);
    ui.selectedSlot = 0;
    moveSelection(1, 0);
    expect(ui.selectedSlot).toBe(1);
  });

  it('selects slot 0 when the selected slot has no rectangle, and nothing new in one cell', () => {
    useDocument([], GRID_2X2, []);
    ui.selectedSlot = 9;
    moveSelection(1, 0);
    expect(ui.selectedSlot).toBe(0);
    useDocument([], plainPlan(leaf(0), 1), []);
    moveSelection(1, 0);
    expect(ui.selectedSlot).toBeNull();
  });
});

describe('swapSlots', () => {
  it.each([
    { a: 0, b: 3, locked: [], expected: ['d', 'b', 'c', 'a'] },
    { a: 0, b: 0, locked: [], expected: ['a', 'b', 'c', 'd'] },
    { a: 0, b: 4, locked: [], expected: ['a', 'b', 'c', 'd'] },
    { a: -1, b: 1, locked: [], expected: ['a', 'b', 'c', 'd'] },
    { a: 0, b: 3, locked: ['a'], expected: ['a', 'b', 'c', 'd'] },
    { a: 0, b: 3, locked: ['d'], expected: ['a', 'b', 'c', 'd'] },
    { a: 1, b: 2, locked: ['a'], expected: ['a', 'c', 'b', 'd'] },
  ])('swaps $a and $b with locks $locked', ({ a, b, locked, expected }) => {
    useGrid();
    doc.layout.lockedIds = locked;
    swapSlots(a, b);
    expect(doc.layout.assignment).toEqual(expected);
  });

  it('moves a photo onto an empty cell, leaving its old cell empty', () => {
    useDocument([testPhoto('a')], GRID_2X2, ['a', null, null, null]);
    swapSlots(0, 2);
    expect(doc.layout.assignment).toEqual([null, null, 'a', null]);
  });
});

describe('removing photos', () => {
  it('removes a locked centre photo with its lock and the centrepiece, then re-arranges', () => {
    useGrid();
    doc.layout.lockedIds = ['b', 'c'];
    doc.centerpiece = { kind: 'photo', id: 'c' };
    removePhoto('c');
    expect(doc.photos.map((p) => p.id)).toEqual(['a', 'b', 'd']);
    expect(doc.layout.lockedIds).toEqual(['b']);
    expect(doc.centerpiece).toBeNull();
    expect(arrangeRequests).toHaveBeenCalledTimes(1);
  });

  it('ignores an unknown id', () => {
    useGrid();
    removePhoto('zz');
    expect(doc.photos).toHaveLength(4);
    expect(arrangeRequests).not.toHaveBeenCalled();
  });

  it.each([
    { centerpiece: { kind: 'photo' as const, id: 'a' }, kept: false },
    {
      centerpiece: {
        kind: 'box' as const,
        aspect: 2,
        bg: '#fff',
        radius: 0,
        borderWidth: 0,
        borderColor: '#000',
        padding: 0,
        text: null,
      },
      kept: true,
    },
  ])('clears all photos and locks, keeping a box: $centerpiece.kind', ({ centerpiece, kept }) => {
    useGrid();
    doc.layout.lockedIds = ['a'];
    doc.centerpiece = centerpiece;
    clearAllPhotos();
    expect(doc.photos).toEqual([]);
    expect(doc.layout.lockedIds).toEqual([]);
    expect(doc.centerpiece !== null).toBe(kept);
    expect(arrangeRequests).toHaveBeenCalledTimes(1);
  });
});

describe('framing by hand', () => {
  it('begins from the automatic framing: the faces of a smart photo, unchanged on the stage', () => {
    const face = { x: 0.7, y: 0.2, w: 0.1, h: 0.15 };
    useDocument([testPhoto('a', 3000, 2000, { faces: [face], zoom: 0 })], GRID_2X2, ['a']);
    const photo = doc.photos[0];
    const cell = documentCells()[0]!;
    const before = framePhoto(photo, cell, doc.style.fit);
    beginManual(photo);
    expect(photo.manual).toBe(true);
    expect(photo.zoom).toBe(1);
    expect(photo.focusX).toBeCloseTo(0.7 - 0.022 + 0.1344 / 2);
    // Same picture, now framed by the focus: the face was in view and stays in view.
    const after = framePhoto(photo, cell, doc.style.fit);
    expect(after.dx).toBeCloseTo(before.dx);
    beginManual(photo);
    expect(photo.focusX).toBeCloseTo(0.7 - 0.022 + 0.1344 / 2);
  });

  it('pans the photo with the pointer until its edge meets the cell edge', () => {
    // Cell 0 is 500 × 400; a 3000 × 2000 photo covers it at scale 0.2 (600 × 400 on the page).
    useDocument([testPhoto('a', 3000, 2000, { fit: 'cover' })], GRID_2X2, ['a']);
    const photo = doc.photos[0];
    panPhoto(0, 30, 0);
    expect(photo.manual).toBe(true);
    expect(photo.focusX).toBeCloseTo(0.5 - 30 / 600);
    const cell = documentCells()[0]!;
    expect(framePhoto(photo, cell, 'smart').dx).toBeCloseTo(-50 + 30);
    panPhoto(0, 1000, 1000);
    expect([photo.focusX, photo.focusY]).toEqual([0, 0]);
    photo.zoom = 2;
    panPhoto(0, -120, 0);
    expect(photo.focusX).toBeCloseTo(120 / 1200);
  });

  it('does not pan an empty cell or a slot without a rectangle', () => {
    useDocument([testPhoto('a')], GRID_2X2, [null, 'a']);
    panPhoto(0, 10, 10);
    panPhoto(7, 10, 10);
    expect(doc.photos[0].manual).toBe(false);
  });

  it('zooms within 0.3 to 4 and resets the crop but not the fit', () => {
    useDocument([testPhoto('a', 300, 200, { fit: 'contain' })], GRID_2X2, ['a']);
    const photo = doc.photos[0];
    for (let i = 0; i < 30; i++) zoomPhoto(photo, 1.12);
    expect(photo.zoom).toBe(4);
    for (let i = 0; i < 30; i++) zoomPhoto(photo, 1 / 1.12);
    expect(photo.zoom).toBe(0.3);
    panPhoto(0, 5, 5);
    resetCrop(0);
    expect(photo).toMatchObject({
      manual: false,
      zoom: 1,
      focusX: 0.5,
      focusY: 0.5,
      fit: 'contain',
    });
  });

  it('sets or drops the photo’s own fit and leaves manual framing', () => {
    useDocument([testPhoto('a', 300, 200, { manual: true, focusX: 0.2 })], GRID_2X2, ['a']);
    const photo = doc.photos[0];
    setPhotoFit('a', 'cover');
    expect(photo).toMatchObject({ fit: 'cover', manual: false, focusX: 0.2 });
    setPhotoFit('a', null);
    expect('fit' in photo).toBe(false);
  });
});
