import { describe, expect, it } from 'vitest';
import { doc } from '../../document/store';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';
import { buildExportSpec, cellIntoBleed } from './spec';

const noBox = () => 'unused';
const page = { width: 1000, height: 800 };

describe('cells carried into the bleed', () => {
  it.each([
    { name: 'top left corner', rect: { x: 0, y: 0, w: 500, h: 400 }, grown: [0, 0, 530, 430] },
    { name: 'right edge', rect: { x: 500, y: 0, w: 500, h: 400 }, grown: [530, 0, 530, 430] },
    { name: 'inside', rect: { x: 20, y: 20, w: 960, h: 760 }, grown: [50, 50, 960, 760] },
    { name: 'whole page', rect: { x: 0, y: 0, w: 1000, h: 800 }, grown: [0, 0, 1060, 860] },
    { name: 'no bleed', rect: { x: 0, y: 0, w: 500, h: 400 }, grown: [0, 0, 500, 400], bleed: 0 },
  ])('$name', ({ rect, grown, bleed = 30 }) => {
    const { x, y, w, h } = cellIntoBleed(rect, page, bleed);
    expect([x, y, w, h]).toEqual(grown);
  });
});

describe('the print-shop page', () => {
  it('grows by the bleed, and edge photos continue into it with their focus kept', () => {
    useDocument([testPhoto('a', 3000, 2000, { fit: 'cover' })], GRID_2X2, ['a']);
    doc.page.bleedMm = 10; // 38 pixels at 96 DPI
    doc.page.cropMarks = true;
    const spec = buildExportSpec(noBox, true);
    expect(spec).toMatchObject({ width: 1076, height: 876, bleed: 38, cropMarks: true });
    const cell = spec!.cells[0];
    expect([cell.dx, cell.dy, cell.dw, cell.dh]).toEqual([0, 0, 538, 438]);
    // Cut around the photo's centre, as on the page.
    expect(cell.sx + cell.sw / 2).toBeCloseTo(1500, 6);
    expect(cell.sy + cell.sh / 2).toBeCloseTo(1000, 6);
  });

  it('is the page itself without print-shop settings, or when not asked for', () => {
    useDocument([testPhoto('a', 3000, 2000)], GRID_2X2, ['a']);
    expect(buildExportSpec(noBox, true)).toEqual(buildExportSpec(noBox));
    doc.page.bleedMm = 3;
    expect(buildExportSpec(noBox)).toMatchObject({ width: 1000, height: 800 });
    expect(buildExportSpec(noBox)).not.toHaveProperty('bleed');
  });
});
