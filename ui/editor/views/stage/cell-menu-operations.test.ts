import { beforeEach, describe, expect, it } from 'vitest';
import type { LayoutPlan } from '../../../arrange';
import { defaultBox } from '../../document/defaults';
import { doc } from '../../document/store';
import { leaf, testPhoto, useDocument } from '../../document/test-document';
import { cellMenuItems, type CellMenuItem } from './cell-menu-operations';

// Slot 0 in the top band, slot 1 the centre, slot 2 an empty band cell.
const plan: LayoutPlan = {
  panels: [
    { tree: { kind: 'split', orient: 'row', ratio: 0.5, a: leaf(0), b: leaf(2) }, band: 'top' },
  ],
  centerpiece: { aspect: 1 },
  centerpieceSlot: 1,
  slotCount: 3,
};

beforeEach(() => {
  // Photos large enough to print sharp, so no resolution note heads the menu.
  useDocument(
    [testPhoto('c', 3000, 2000), testPhoto('a', 3000, 2000, { fit: 'contain' })],
    plan,
    ['a', 'c', null],
    {
      centerpiece: { kind: 'photo', id: 'c' },
    },
  );
});

const labels = (items: CellMenuItem[]) =>
  items.map((item) =>
    item.kind === 'action'
      ? item.label
      : item.kind === 'fit'
        ? `fit:${item.buttons.find((b) => b.active)?.label}`
        : item.kind === 'note'
          ? item.text
          : '—',
  );

describe('cell menu', () => {
  it('opens with the print resolution of a photo that prints soft', () => {
    // Its 300 pixels across, whole in its cell, spread over 360 page pixels at 96 DPI.
    doc.photos[1] = testPhoto('a', 300, 200, { fit: 'contain' });
    expect(labels(cellMenuItems(0))[0]).toBe('Prints at 80 ppi: may look soft');
    expect(labels(cellMenuItems(1))[0]).toBe('fit:Auto');
  });

  it('offers the photo operations in a band cell', () => {
    expect(labels(cellMenuItems(0))).toEqual([
      'fit:Whole',
      '—',
      'Rotate 90° ↻',
      'Reset crop',
      'Lock cell',
      'Make centrepiece',
      'Shuffle layout',
      '—',
      'Remove photo',
    ]);
    doc.layout.lockedIds = ['a'];
    expect(labels(cellMenuItems(0))).toContain('Unlock cell');
  });

  it('offers no lock in the centre, and removing the centre photo as centrepiece', () => {
    const items = cellMenuItems(1);
    expect(labels(items)).toEqual([
      'fit:Auto',
      '—',
      'Rotate 90° ↻',
      'Reset crop',
      'Remove as centrepiece',
      'Shuffle layout',
      '—',
      'Remove photo',
    ]);
    const remove = items.find(
      (item) => item.kind === 'action' && item.label === 'Remove as centrepiece',
    );
    if (remove?.kind === 'action') remove.run();
    expect(doc.centerpiece).toBeNull();
  });

  it('sets the photo’s fit from its buttons', () => {
    const [fit] = cellMenuItems(0);
    if (fit?.kind !== 'fit') throw new Error('no fit group');
    expect(fit.buttons.map((b) => [b.label, b.tooltip])).toEqual([
      ['Auto', 'Follow the project’s Photo fit setting'],
      ['Smart', 'Fill, but keep all detected faces in frame'],
      ['Whole', 'Show the whole photo (letterboxed)'],
      ['Fill', 'Fill the cell, crop the rest'],
    ]);
    fit.buttons[3].run();
    expect(doc.photos[1].fit).toBe('cover');
    fit.buttons[0].run();
    expect(doc.photos[1].fit).toBeUndefined();
  });

  it('offers only the shuffle in an empty cell and only the removal on a box', () => {
    expect(labels(cellMenuItems(2))).toEqual(['Shuffle layout']);
    doc.centerpiece = defaultBox();
    doc.layout.assignment = ['a', '', null];
    expect(labels(cellMenuItems(1))).toEqual(['Remove centrepiece']);
  });
});
