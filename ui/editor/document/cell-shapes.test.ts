import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { onArrangementRequest } from './arrange-requests';
import { setCellShapes } from './cell-shapes';
import { defaultDocument } from './defaults';
import { doc, replaceDocument } from './store';

describe('cell shapes', () => {
  let requests = 0;
  let stopListening: () => void = () => {};
  beforeEach(() => {
    replaceDocument(defaultDocument());
    requests = 0;
    stopListening = onArrangementRequest(() => requests++);
  });
  afterEach(() => stopListening());

  it('a new choice is kept in the layout and asks for an arrangement; the same choice does nothing', () => {
    setCellShapes('varied');
    expect(requests).toBe(0);
    setCellShapes('photo');
    expect(doc.layout.cellShapes).toBe('photo');
    setCellShapes('photo');
    expect(requests).toBe(1);
    setCellShapes('varied');
    expect(doc.layout.cellShapes).toBe('varied');
    expect(requests).toBe(2);
  });
});
