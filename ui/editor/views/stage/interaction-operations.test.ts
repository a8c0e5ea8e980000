import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { LayoutPlan } from '../../../arrange';
import { onArrangementRequest } from '../../document/arrange-requests';
import { defaultBox } from '../../document/defaults';
import { doc, ui } from '../../document/store';
import { GRID_2X2, leaf, testPhoto, useDocument } from '../../document/test-document';
import {
  createStageInteraction,
  openCellMenu,
  pointerDown,
  pointerMove,
  pointerUp,
  resetCropAt,
  stageKey,
  trayDragOver,
  trayDrop,
  wheel,
  type StageInteraction,
} from './interaction-operations';
import { documentCells } from '../../document/photo-operations';

const arrangeRequests = vi.fn();
onArrangementRequest(arrangeRequests);
const locks = vi.hoisted(() => ({ toggleLock: vi.fn() }));
vi.mock('../../document/locks', () => locks);
const rotation = vi.hoisted(() => ({ rotatePhoto: vi.fn() }));
vi.mock('../../document/rotate-operations', () => rotation);

// On the 1000 × 800 page the grid's cells are 500 × 400: slot 0 top left … slot 3 bottom right.
const IN = [
  { x: 250, y: 200 },
  { x: 750, y: 200 },
  { x: 250, y: 600 },
  { x: 750, y: 600 },
];

let state: StageInteraction;

beforeEach(() => {
  vi.clearAllMocks();
  state = createStageInteraction();
  useDocument(
    ['a', 'b', 'c'].map((id) => testPhoto(id, 3000, 2000, { fit: 'cover' })),
    GRID_2X2,
    ['a', 'b', 'c', null],
  );
});

const photo = (id: string) => doc.photos.find((p) => p.id === id)!;

/** Presses at the first point, moves through the rest and releases. */
function drag(...points: { x: number; y: number }[]): void {
  const cells = documentCells();
  pointerDown(state, points[0], true, cells);
  for (const point of points.slice(1)) pointerMove(state, point, cells);
  pointerUp(state);
}

describe('pointer gestures', () => {
  it('selects the cell pressed and pans its photo with the pointer', () => {
    const cells = documentCells();
    expect(pointerDown(state, IN[0], true, cells)).toBe(true);
    expect(ui.selectedSlot).toBe(0);
    pointerMove(state, { x: 280, y: 200 }, cells);
    expect(state).toMatchObject({ source: 0, mode: 'pan', target: null });
    expect(photo('a')).toMatchObject({ manual: true, focusX: 0.5 - 30 / 600 });
    pointerUp(state);
    expect(state).toMatchObject({ source: null, snapshot: null });
    expect(doc.layout.assignment).toEqual(['a', 'b', 'c', null]);
  });

  it('stays a pan across a gap and back', () => {
    doc.style.spacingMm = 10;
    drag(IN[0], { x: 499, y: 200 }, { x: 470, y: 200 });
    expect(doc.layout.assignment).toEqual(['a', 'b', 'c', null]);
    expect(photo('a').manual).toBe(true);
  });

  it('turns into a move on reaching another cell, undoing the pan, and swaps on release', () => {
    const cells = documentCells();
    pointerDown(state, IN[0], true, cells);
    pointerMove(state, { x: 300, y: 200 }, cells);
    pointerMove(state, IN[1], cells);
    expect(state).toMatchObject({ mode: 'move', target: 1, pointer: IN[1] });
    expect(photo('a')).toMatchObject({ manual: false, focusX: 0.5, focusY: 0.5, zoom: 1 });
    pointerUp(state);
    expect(doc.layout.assignment).toEqual(['b', 'a', 'c', null]);
  });

  it.each([
    {
      why: 'back over the source',
      path: [IN[0], IN[1], IN[0]],
      expected: ['a', 'b', 'c', null],
    },
    { why: 'onto an empty cell', path: [IN[0], IN[3]], expected: [null, 'b', 'c', 'a'] },
    {
      why: 'released outside the page',
      path: [IN[0], IN[1], { x: 1200, y: 10 }],
      expected: ['a', 'b', 'c', null],
    },
  ])('moves $why', ({ path, expected }) => {
    drag(...path);
    expect(doc.layout.assignment).toEqual(expected);
  });

  it.each([['a'], ['b']])('refuses a move involving the locked photo %s', (locked) => {
    doc.layout.lockedIds = [locked];
    drag(IN[0], IN[1]);
    expect(doc.layout.assignment).toEqual(['a', 'b', 'c', null]);
  });

  it('never moves into or out of the centre slot', () => {
    const plan: LayoutPlan = {
      panels: [{ tree: leaf(0), band: 'top' }],
      centerpiece: { aspect: 1 },
      centerpieceSlot: 1,
      slotCount: 2,
    };
    useDocument([testPhoto('a'), testPhoto('c')], plan, ['a', 'c'], {
      centerpiece: { kind: 'photo', id: 'c' },
    });
    const [band, centre] = documentCells();
    const inBand = { x: band!.x + 5, y: band!.y + 5 };
    const inCentre = { x: centre!.x + 5, y: centre!.y + 5 };
    drag(inBand, inCentre);
    drag(inCentre, inBand);
    expect(doc.layout.assignment).toEqual(['a', 'c']);
  });

  it('starts nothing off the cells or with another button, and closes the menu', () => {
    state.menu = { x: 1, y: 1, slot: 0 };
    expect(pointerDown(state, { x: 1200, y: 10 }, true, documentCells())).toBe(false);
    expect(state.menu).toBeNull();
    expect(pointerDown(state, IN[0], false, documentCells())).toBe(false);
    expect(ui.selectedSlot).toBeNull();
  });

  it('resets the crop on a double click', () => {
    Object.assign(photo('b'), { manual: true, zoom: 2, focusX: 0.1 });
    resetCropAt(IN[1], documentCells());
    expect(photo('b')).toMatchObject({ manual: false, zoom: 1, focusX: 0.5 });
  });
});

describe('wheel', () => {
  it.each([
    {
      why: 'Ctrl up zooms the view in',
      zoomView: true,
      deltaY: -1,
      point: IN[0],
      prevent: true,
      view: 1.15,
      photoZoom: 1,
    },
    {
      why: 'Ctrl down zooms the view out',
      zoomView: true,
      deltaY: 3,
      point: IN[0],
      prevent: true,
      view: 1 / 1.15,
      photoZoom: 1,
    },
    {
      why: 'up over a photo zooms it in',
      zoomView: false,
      deltaY: -1,
      point: IN[0],
      prevent: true,
      view: 1,
      photoZoom: 1.12,
    },
    {
      why: 'down over a photo zooms it out',
      zoomView: false,
      deltaY: 1,
      point: IN[0],
      prevent: true,
      view: 1,
      photoZoom: 1 / 1.12,
    },
    {
      why: 'over an empty cell does nothing, without scrolling',
      zoomView: false,
      deltaY: 1,
      point: IN[3],
      prevent: true,
      view: 1,
      photoZoom: 1,
    },
    {
      why: 'outside the cells scrolls',
      zoomView: false,
      deltaY: 1,
      point: { x: 1100, y: 5 },
      prevent: false,
      view: 1,
      photoZoom: 1,
    },
  ])('$why', ({ zoomView, deltaY, point, prevent, view, photoZoom }) => {
    const viewZoom = { zoom: 1, actualSize: true };
    expect(wheel(state, { point, deltaY, zoomView }, viewZoom, documentCells())).toBe(prevent);
    expect(viewZoom.zoom).toBeCloseTo(view);
    expect(viewZoom.actualSize).toBe(!zoomView);
    expect(photo('a').zoom).toBeCloseTo(photoZoom);
  });

  it('keeps both zooms within their limits', () => {
    const viewZoom = { zoom: 1, actualSize: false };
    for (let i = 0; i < 40; i++)
      wheel(state, { point: IN[0], deltaY: -1, zoomView: true }, viewZoom, []);
    for (let i = 0; i < 40; i++)
      wheel(state, { point: IN[0], deltaY: -1, zoomView: false }, viewZoom, documentCells());
    expect([viewZoom.zoom, photo('a').zoom]).toEqual([5, 4]);
  });
});

describe('keys', () => {
  const press = (key: string, shift = false, command = false) =>
    stageKey(state, { key, shift, command }, documentCells());

  it('moves the selection with arrows and nudges the crop with Shift', () => {
    expect(press('ArrowRight')).toBe(true);
    expect(ui.selectedSlot).toBe(1);
    press('ArrowDown');
    expect(ui.selectedSlot).toBe(3);
    press('ArrowLeft');
    press('ArrowUp', true);
    // 2.5 % of the 400 px cell height on a photo drawn 400 px high: the focus moves 2.5 % of it.
    expect(photo('c')).toMatchObject({ manual: true, focusY: 0.5 + 10 / 400 });
    expect(ui.selectedSlot).toBe(2);
  });

  it('leaves Ctrl and Cmd keys to the application', () => {
    ui.selectedSlot = 0;
    expect(press('s', false, true)).toBe(false);
    expect(press('ArrowRight', false, true)).toBe(false);
    expect(arrangeRequests).not.toHaveBeenCalled();
    expect(ui.selectedSlot).toBe(0);
  });

  it.each([
    { key: 'l', call: () => expect(locks.toggleLock).toHaveBeenCalledWith(1) },
    { key: 'Enter', call: () => expect(locks.toggleLock).toHaveBeenCalledWith(1) },
    { key: 'R', call: () => expect(rotation.rotatePhoto).toHaveBeenCalledWith('b') },
    { key: 's', call: () => expect(arrangeRequests).toHaveBeenCalledTimes(1) },
    { key: '+', call: () => expect(photo('b').zoom).toBeCloseTo(1.12) },
    { key: '=', call: () => expect(photo('b').zoom).toBeCloseTo(1.12) },
    { key: '-', call: () => expect(photo('b').zoom).toBeCloseTo(1 / 1.12) },
  ])('acts on the selected cell with $key', ({ key, call }) => {
    ui.selectedSlot = 1;
    expect(press(key)).toBe(true);
    call();
  });

  it.each(['Delete', 'Backspace'])(
    '%s removes the selected photo and clears the selection',
    (key) => {
      ui.selectedSlot = 1;
      press(key);
      expect(doc.photos.map((p) => p.id)).toEqual(['a', 'c']);
      expect(ui.selectedSlot).toBeNull();
    },
  );

  it('removes nothing from the box centre or an empty cell, but clears the selection', () => {
    ui.selectedSlot = 3;
    press('Delete');
    expect(ui.selectedSlot).toBeNull();
    useDocument(
      [],
      { panels: [], centerpiece: { aspect: 1.6 }, centerpieceSlot: 0, slotCount: 1 },
      [''],
      {
        centerpiece: defaultBox(),
      },
    );
    ui.selectedSlot = 0;
    press('Delete');
    press('r');
    expect(ui.selectedSlot).toBeNull();
    expect(doc.centerpiece).not.toBeNull();
    expect(rotation.rotatePhoto).not.toHaveBeenCalled();
  });

  it('ignores photo keys without a selection; Escape clears the selection and the menu', () => {
    for (const key of ['l', 'r', 's', '+', 'Delete']) expect(press(key)).toBe(false);
    expect(locks.toggleLock).not.toHaveBeenCalled();
    ui.selectedSlot = 2;
    state.menu = { x: 0, y: 0, slot: 2 };
    expect(press('Escape')).toBe(false);
    expect([ui.selectedSlot, state.menu]).toEqual([null, null]);
  });
});

describe('drops from the tray', () => {
  it('marks the target cell while a card is over the canvas', () => {
    trayDragOver(state, IN[2], documentCells());
    expect(state).toMatchObject({ trayDragOver: true, target: 2 });
  });

  it.each([
    { id: 'a', at: IN[2], expected: ['c', 'b', 'a', null] },
    { id: 'b', at: IN[3], expected: ['a', null, 'c', 'b'] },
    { id: '', at: IN[2], expected: ['a', 'b', 'c', null] },
    { id: 'a', at: { x: 1200, y: 0 }, expected: ['a', 'b', 'c', null] },
  ])('drops $id', ({ id, at, expected }) => {
    trayDragOver(state, at, documentCells());
    trayDrop(state, id, at, documentCells());
    expect(doc.layout.assignment).toEqual(expected);
    expect(state).toMatchObject({ trayDragOver: false, target: null });
  });

  it('cannot drop a photo that is in no slot', () => {
    doc.photos.push(testPhoto('d'));
    trayDrop(state, 'd', IN[3], documentCells());
    expect(doc.layout.assignment).toEqual(['a', 'b', 'c', null]);
  });
});

describe('cell menu', () => {
  const placement = { clientX: 900, clientY: 200, windowWidth: 1000, windowHeight: 700 };

  it('opens at the pointer, kept inside the window, and selects the cell', () => {
    expect(openCellMenu(state, IN[1], placement, documentCells())).toBe(true);
    expect(state.menu).toEqual({ x: 790, y: 200, slot: 1 });
    expect(ui.selectedSlot).toBe(1);
    openCellMenu(state, IN[1], { ...placement, clientX: 100, clientY: 600 }, documentCells());
    expect(state.menu).toEqual({ x: 100, y: 370, slot: 1 });
  });

  it('closes on a right click off the cells', () => {
    state.menu = { x: 0, y: 0, slot: 0 };
    expect(openCellMenu(state, { x: -5, y: 0 }, placement, documentCells())).toBe(false);
    expect(state.menu).toBeNull();
  });
});
