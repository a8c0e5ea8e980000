import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onArrangementRequest } from '../../document/arrange-requests';
import { defaultDocument, docPhotoFrom } from '../../document/defaults';
import { doc, replaceDocument, ui } from '../../document/store';
import { colourKey } from './colour-keys';
import { setColourSortAxis, setColourSortEnabled, setColourSortMode } from './colour-sort';

const arrangementRequested = vi.fn();
vi.mock('./thumb-pixels', () => ({
  readThumbPixels: async () => Uint8ClampedArray.from([255, 255, 255, 255]),
}));

let stopListening: () => void = () => {};

beforeEach(() => {
  replaceDocument(defaultDocument());
  ui.progress = null;
  arrangementRequested.mockReset();
  stopListening = onArrangementRequest(arrangementRequested);
});

afterEach(() => stopListening());

describe('colour-sort setters', () => {
  it('switching on reads the missing colours before the new arrangement', async () => {
    doc.photos = [
      docPhotoFrom({ path: '/a', name: 'a', width: 1, height: 1, thumb: 'white', faces: [] }),
    ];
    let keyWhenArranged: number | undefined;
    arrangementRequested.mockImplementationOnce(() => (keyWhenArranged = colourKey('white')));
    await setColourSortEnabled(true);
    expect(keyWhenArranged).toBe(0);
    expect(doc.colourSort.enabled).toBe(true);
    expect(arrangementRequested).toHaveBeenCalledTimes(1);
    await setColourSortEnabled(false);
    expect(arrangementRequested).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['axis', () => setColourSortAxis('vertical')],
    ['mode', () => setColourSortMode('hue')],
  ])('a new %s re-arranges only while colour sort is on, and only when it changes', (_, set) => {
    set();
    expect(arrangementRequested).not.toHaveBeenCalled();
    doc.colourSort.axis = 'horizontal';
    doc.colourSort.mode = 'luminance';
    doc.colourSort.enabled = true;
    set();
    set();
    expect(arrangementRequested).toHaveBeenCalledTimes(1);
  });
});
