import { beforeEach, describe, expect, it, vi } from 'vitest';
import { onArrangementRequest } from './arrange-requests';
import { defaultDocument } from './defaults';
import { isSlotLocked, toggleLock } from './locks';
import { doc, replaceDocument } from './store';

const arrangeRequests = vi.fn();
onArrangementRequest(arrangeRequests);

beforeEach(() => {
  replaceDocument(defaultDocument());
  arrangeRequests.mockClear();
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
    expect(arrangeRequests).not.toHaveBeenCalled();
  });
});
