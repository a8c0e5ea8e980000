import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { onArrangementRequest } from './arrange-requests';
import { setCellShapes } from './cell-shapes';
import { defaultDocument } from './defaults';
import { doc, replaceDocument } from './store';
import { GRID_2X2, leaf, plainPlan, row, testPhoto, useDocument } from './test-document';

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

  it('going back to a choice brings back the layout it had, unless the photos changed since', () => {
    const photos = [testPhoto('a'), testPhoto('b', 200, 300)];
    useDocument(photos, GRID_2X2, ['a', 'b', null, null]);
    const varied = { plan: doc.layout.plan, assignment: [...doc.layout.assignment] };
    setCellShapes('photo');
    expect(requests).toBe(1);
    const matched = plainPlan(row(0.6, leaf(0), leaf(1)), 2);
    doc.layout.plan = matched;
    doc.layout.assignment = ['b', 'a'];
    setCellShapes('varied');
    expect(requests).toBe(1);
    expect(doc.layout.plan).toEqual(varied.plan);
    expect(doc.layout.assignment).toEqual(varied.assignment);
    setCellShapes('photo');
    expect(requests).toBe(1);
    expect(doc.layout.plan).toEqual(matched);
    expect(doc.layout.assignment).toEqual(['b', 'a']);

    // A turned photo no longer matches the layout kept for it: a new one is made.
    setCellShapes('varied');
    doc.photos[1].width = 300;
    doc.photos[1].height = 200;
    setCellShapes('photo');
    expect(requests).toBe(2);
  });
});
