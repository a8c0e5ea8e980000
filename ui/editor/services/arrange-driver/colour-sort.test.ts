import { beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultDocument, docPhotoFrom } from '../../document/defaults';
import { doc, replaceDocument, ui } from '../../document/store';
import { colourKey } from './colour-keys';
import { setCellShapes } from './cell-shapes';
import { setColourSortAxis, setColourSortEnabled, setColourSortMode } from './colour-sort';
import { isSlotLocked, toggleLock } from '../../document/locks';

const rearrange = vi.hoisted(() => vi.fn());
vi.mock('./page-driver', () => ({ rearrange }));
vi.mock('./thumb-pixels', () => ({
  readThumbPixels: async () => Uint8ClampedArray.from([255, 255, 255, 255]),
}));

beforeEach(() => {
  replaceDocument(defaultDocument());
  ui.progress = null;
  rearrange.mockClear();
});

describe('colour-sort setters', () => {
  it('switching on reads the missing colours before the new arrangement', async () => {
    doc.photos = [
      docPhotoFrom({ path: '/a', name: 'a', width: 1, height: 1, thumb: 'white', faces: [] }),
    ];
    let keyWhenArranged: number | undefined;
    rearrange.mockImplementationOnce(() => (keyWhenArranged = colourKey('white')));
    await setColourSortEnabled(true);
    expect(keyWhenArranged).toBe(0);
    expect(doc.colourSort.enabled).toBe(true);
    expect(rearrange).toHaveBeenCalledTimes(1);
    await setColourSortEnabled(false);
    expect(rearrange).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['axis', () => setColourSortAxis('vertical')],
    ['mode', () => setColourSortMode('hue')],
  ])('a new %s re-arranges only while colour sort is on, and only when it changes', (_, set) => {
    set();
    expect(rearrange).not.toHaveBeenCalled();
    doc.colourSort.axis = 'horizontal';
    doc.colourSort.mode = 'luminance';
    doc.colourSort.enabled = true;
    set();
    set();
    expect(rearrange).toHaveBeenCalledTimes(1);
  });
});

describe('cell shapes', () => {
  it('a new choice is kept in the layout and re-arranges; the same choice does nothing', () => {
    setCellShapes('varied');
    expect(rearrange).not.toHaveBeenCalled();
    setCellShapes('photo');
    expect(doc.layout.cellShapes).toBe('photo');
    setCellShapes('photo');
    expect(rearrange).toHaveBeenCalledTimes(1);
    setCellShapes('varied');
    expect(doc.layout.cellShapes).toBe('varied');
    expect(rearrange).toHaveBeenCalledTimes(2);
  });
});

describe('locks', () => {
  it('toggles the lock of the photo in a slot, and ignores slots without a photo', () => {
    doc.layout.assignment = ['a', null, '', 'b'];
    toggleLock(3);
    toggleLock(0);
    toggleLock(1);
    toggleLock(2);
    expect(doc.layout.lockedIds).toEqual(['b', 'a']);
    expect([0, 1, 2, 3].map(isSlotLocked)).toEqual([true, false, false, true]);
    toggleLock(3);
    expect(doc.layout.lockedIds).toEqual(['a']);
    expect(rearrange).not.toHaveBeenCalled();
  });
});
