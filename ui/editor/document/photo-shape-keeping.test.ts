import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick } from 'vue';
import type { CellShapes, LayoutPlan } from '../../arrange';
import { onArrangementRequest } from './arrange-requests';
import { changeUnit, swapOrientation } from './page-panel';
import { keepPhotoShapes } from './photo-shape-keeping';
import { doc, replaceDocument } from './store';
import { GRID_2X2, leaf, testPhoto, useDocument } from './test-document';
import type { BoxCenterpiece } from './types';

/** One photo in each band around a square centre box. */
const AROUND_CENTRE: LayoutPlan = {
  panels: (['top', 'bottom', 'left', 'right'] as const).map((band, slot) => ({
    band,
    tree: leaf(slot),
  })),
  centerpiece: { aspect: 1 },
  centerpieceSlot: 4,
  slotCount: 5,
};

const SQUARE_BOX: BoxCenterpiece = {
  kind: 'box',
  aspect: 1,
  bg: '#ffffff',
  radius: 0,
  borderWidth: 0,
  borderColor: '#000000',
  padding: 0,
  text: null,
};

const requests = vi.fn();
const stops: (() => void)[] = [];

/** A 1000 × 800 px page without gaps holding the plan, followed from here on. */
function follow(cellShapes: CellShapes, plan: LayoutPlan = GRID_2X2): void {
  const photos = ['a', 'b', 'c', 'd'].map((id) => testPhoto(id));
  useDocument(photos, plan, ['a', 'b', 'c', 'd', ''], {
    centerpiece: plan.centerpiece === null ? null : SQUARE_BOX,
  });
  doc.layout.cellShapes = cellShapes;
  stops.push(keepPhotoShapes());
}

beforeEach(() => {
  requests.mockReset();
  stops.push(onArrangementRequest(requests));
});

afterEach(() => stops.splice(0).forEach((stop) => stop()));

const RESHAPING: [string, LayoutPlan, () => void][] = [
  ['a wider page', GRID_2X2, () => (doc.page.width = 1200)],
  ['the other orientation', GRID_2X2, () => swapOrientation(doc.page)],
  ['wider margins', GRID_2X2, () => (doc.style.marginMm = 40)],
  ['wider spacing', GRID_2X2, () => (doc.style.spacingMm = 20)],
  ['a larger centre', AROUND_CENTRE, () => (doc.style.centerScale = 0.6)],
];

describe('keeping cells shaped like their photos', () => {
  it.each(RESHAPING)('%s asks for one new arrangement', async (_, plan, change) => {
    follow('photo', plan);
    change();
    await nextTick();
    expect(requests).toHaveBeenCalledTimes(1);
  });

  it.each(RESHAPING)('%s stretches a varied plan as it is', async (_, plan, change) => {
    follow('varied', plan);
    change();
    await nextTick();
    expect(requests).not.toHaveBeenCalled();
  });

  it.each<[string, () => void]>([
    ['a new DPI', () => (doc.page.dpi = 300)],
    ['another unit', () => changeUnit(doc.page, 'in')],
    ['a new plan from an arrangement', () => (doc.layout.plan = { ...GRID_2X2 })],
    [
      'undo to another page with its own plan',
      () => {
        const earlier = JSON.parse(JSON.stringify(doc)) as typeof doc;
        earlier.page.width = 600;
        replaceDocument(earlier);
      },
    ],
  ])('%s keeps the plan: its cells keep their shapes', async (_, change) => {
    follow('photo');
    doc.page = { unit: 'mm', width: 210, height: 297, dpi: 96, exportQuality: 92 };
    doc.layout.plan = { ...GRID_2X2 };
    await nextTick();
    change();
    await nextTick();
    expect(requests).not.toHaveBeenCalled();
  });

  it('measures from the geometry the plan was made for, so small steps add up', async () => {
    follow('photo');
    // Each half millimetre of spacing reshapes the cells unseen; fifteen millimetres do not.
    for (let mm = 0.5; mm <= 3; mm += 0.5) {
      doc.style.spacingMm = mm;
      await nextTick();
    }
    expect(requests).not.toHaveBeenCalled();
    for (let mm = 3.5; mm <= 15; mm += 0.5) {
      doc.style.spacingMm = mm;
      await nextTick();
    }
    expect(requests).toHaveBeenCalled();
  });

  it('waits through a page being typed that has no room, and re-arranges once it has', async () => {
    follow('photo');
    doc.page.width = Number.NaN;
    await nextTick();
    expect(requests).not.toHaveBeenCalled();
    doc.page.width = 1400;
    await nextTick();
    expect(requests).toHaveBeenCalledTimes(1);
  });
});
