import { describe, expect, it } from 'vitest';
import { defaultDocument } from '../../document/defaults';
import type { CollageDocument } from '../../document/types';
import { sampleDocument, samplePhoto } from '../../document/sample-document';
import { MAX_HISTORY_ENTRIES, UndoHistory } from './undo-history';

/** A history holding the document with spacing 0, 1, … count - 1, one entry each. */
function historyOfSpacings(count: number): { history: UndoHistory; document: CollageDocument } {
  const history = new UndoHistory();
  const document = defaultDocument();
  for (let spacing = 0; spacing < count; spacing++) {
    document.style.spacingMm = spacing;
    history.record(document);
  }
  return { history, document };
}

function undoAll(history: UndoHistory): number[] {
  const spacings: number[] = [];
  for (let step = history.undo(); step !== null; step = history.undo()) {
    spacings.push(step.style.spacingMm);
  }
  return spacings;
}

describe('undo history', () => {
  it('starts empty: nothing to undo or redo', () => {
    const history = new UndoHistory();
    expect([history.canUndo, history.canRedo, history.undo(), history.redo()]).toEqual([
      false,
      false,
      null,
      null,
    ]);
  });

  it('records nothing when only a thumbnail changed', () => {
    const history = new UndoHistory();
    const document = sampleDocument();
    history.record(document);
    document.photos[0].thumb = 'data:image/jpeg;base64,OTHER';
    history.record(document);
    expect(history.length).toBe(1);
  });

  it('undoes and redoes every part of the document', () => {
    const history = new UndoHistory();
    const before = defaultDocument();
    history.record(before);
    history.record(sampleDocument());
    expect(history.undo()).toEqual(before);
    expect(history.redo()).toEqual(sampleDocument());
    expect(history.canRedo).toBe(false);
  });

  it('drops the redo branch when a new change comes after undoing', () => {
    const { history, document } = historyOfSpacings(4);
    history.undo();
    history.undo();
    document.style.spacingMm = 10;
    history.record(document);
    expect(history.canRedo).toBe(false);
    expect(undoAll(history)).toEqual([1, 0]);
  });

  it('keeps the last 25 entries: after 30 changes only 24 steps can be undone', () => {
    const { history } = historyOfSpacings(31);
    expect(history.length).toBe(MAX_HISTORY_ENTRIES);
    expect(undoAll(history)).toEqual(Array.from({ length: 24 }, (_, i) => 29 - i));
  });

  it('brings back the earlier thumbnail with the earlier size, faces and focus of a rotation', () => {
    const history = new UndoHistory();
    const document = defaultDocument();
    document.photos = [samplePhoto(1, { focusX: 0.2, focusY: 0.7 })];
    const upright = structuredClone(document.photos[0]);
    history.record(document);
    Object.assign(document.photos[0], {
      rotation: 90,
      width: 3000,
      height: 4000,
      faces: [{ x: 0.65, y: 0.4, w: 0.15, h: 0.1 }],
      focusX: 0.3,
      focusY: 0.2,
      thumb: 'data:image/jpeg;base64,TURNED',
    });
    history.record(document);
    expect(history.undo()?.photos).toEqual([upright]);
    expect(history.redo()?.photos[0].thumb).toBe('data:image/jpeg;base64,TURNED');
  });

  it('keeps each distinct thumbnail once and lets go of those no entry uses', () => {
    const history = new UndoHistory();
    const document = defaultDocument();
    document.photos = [samplePhoto(1), samplePhoto(2)];
    history.record(document);
    document.style.marginMm = 1;
    history.record(document);
    expect(history.pooledThumbs).toBe(2);
    document.photos = [samplePhoto(3)];
    history.reset(document);
    expect(history.pooledThumbs).toBe(1);
  });

  it('reset keeps only the given document', () => {
    const { history, document } = historyOfSpacings(5);
    history.reset(document);
    expect([history.length, history.canUndo, history.canRedo]).toEqual([1, false, false]);
  });
});
