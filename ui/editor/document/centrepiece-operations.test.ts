import { beforeEach, describe, expect, it, vi } from 'vitest';
import { onArrangementRequest } from './arrange-requests';
import { doc } from './store';
import { GRID_2X2, testPhoto, useDocument } from './test-document';
import {
  addCentreBox,
  removeCenterpiece,
  setBoxHasText,
  setBoxTransparent,
  toggleCenterpiecePhoto,
} from './centrepiece-operations';

const arrangeRequests = vi.fn();
onArrangementRequest(arrangeRequests);

beforeEach(() => {
  arrangeRequests.mockClear();
  useDocument(
    ['a', 'b', 'c', 'd', 'e'].map((id) => testPhoto(id)),
    GRID_2X2,
    ['a', 'b', 'c', 'd'],
  );
});

const order = () => doc.photos.map((photo) => photo.id).join('');

describe('centrepiece operations', () => {
  it('stars the fifth photo to the front as centrepiece; starring again keeps it first', () => {
    toggleCenterpiecePhoto('e');
    expect(order()).toBe('eabcd');
    expect(doc.centerpiece).toEqual({ kind: 'photo', id: 'e' });
    toggleCenterpiecePhoto('e');
    expect(doc.centerpiece).toBeNull();
    expect(order()).toBe('eabcd');
    expect(arrangeRequests).toHaveBeenCalledTimes(2);
  });

  it('replaces a box or another photo, and ignores an unknown photo', () => {
    addCentreBox();
    toggleCenterpiecePhoto('c');
    expect(doc.centerpiece).toEqual({ kind: 'photo', id: 'c' });
    toggleCenterpiecePhoto('b');
    expect(doc.centerpiece).toEqual({ kind: 'photo', id: 'b' });
    expect(order()).toBe('bcade');
    arrangeRequests.mockClear();
    toggleCenterpiecePhoto('zz');
    expect(doc.centerpiece).toEqual({ kind: 'photo', id: 'b' });
    expect(arrangeRequests).not.toHaveBeenCalled();
  });

  it('starts every box from the defaults and removes it', () => {
    addCentreBox();
    const box = doc.centerpiece;
    if (box?.kind !== 'box') throw new Error('no box');
    box.aspect = 3;
    setBoxHasText(box, true);
    setBoxTransparent(box, true);
    expect(box.text?.content).toBe('Your text here');
    expect(box.bg).toBe('transparent');
    setBoxTransparent(box, false);
    expect(box.bg).toBe('#ffffff');
    removeCenterpiece();
    addCentreBox();
    expect(doc.centerpiece).toMatchObject({ kind: 'box', aspect: 1.6, text: null });
    expect(arrangeRequests).toHaveBeenCalledTimes(3);
  });
});
