import { describe, expect, it, vi } from 'vitest';
import type { LayoutPlan } from '../../../arrange';
import type { ExportSpec } from '../../../platform';
import { defaultBox } from '../../document/defaults';
import { doc } from '../../document/store';
import { buildExportSpec, scaleSpec } from './spec';
import {
  GRID_2X2,
  leaf,
  plainPlan,
  row,
  testPhoto,
  useDocument,
} from '../../document/test-document';

const noBox = () => 'unused';

/** Numbers to within rounding, everything else exactly. */
function expectNear(actual: object | undefined, expected: Record<string, unknown>): void {
  for (const [key, value] of Object.entries(expected)) {
    const got = (actual as Record<string, unknown> | undefined)?.[key];
    if (typeof value === 'number') expect(got, key).toBeCloseTo(value, 6);
    else expect(got, key).toEqual(value);
  }
}

describe('buildExportSpec', () => {
  it('has nothing to build without a plan', () => {
    useDocument([testPhoto('a')], null, []);
    expect(buildExportSpec(noBox)).toBeNull();
  });

  it('describes the page and clips a covering photo to its cell', () => {
    // Cell 0 is 500 × 400; the 3000 × 2000 photo is drawn 600 × 400 from x = -50.
    useDocument([testPhoto('a', 3000, 2000, { fit: 'cover' })], GRID_2X2, ['a']);
    doc.style.background = '#123456';
    expect(buildExportSpec(noBox)).toEqual({
      width: 1000,
      height: 800,
      background: '#123456',
      dpi: 96,
      cells: [
        {
          path: '/photos/a.jpg',
          rot: 0,
          sx: 250,
          sy: 0,
          sw: 2500,
          sh: 2000,
          dx: 0,
          dy: 0,
          dw: 500,
          dh: 400,
        },
      ],
    });
  });

  it('keeps a letterboxed photo whole and unclipped', () => {
    useDocument([testPhoto('a', 3000, 2000, { fit: 'contain' })], GRID_2X2, [null, 'a']);
    const [cell] = buildExportSpec(noBox)!.cells;
    expectNear(cell, {
      sx: 0,
      sy: 0,
      sw: 3000,
      sh: 2000,
      dx: 500,
      dy: 100 / 3,
      dw: 500,
      dh: 1000 / 3,
    });
  });

  it('cuts the source from the rotated photo and sends the rotation', () => {
    // Stored turned a quarter: 2000 × 3000. Focused at the top, zoomed in twice.
    useDocument(
      [testPhoto('a', 2000, 3000, { rotation: 90, manual: true, zoom: 2, focusX: 0.5, focusY: 0 })],
      GRID_2X2,
      ['a'],
    );
    const [cell] = buildExportSpec(noBox)!.cells;
    // Cover scale 0.25 (500 / 2000), zoom 2: 0.5, so 1000 × 1500 drawn, the cell shows a quarter
    // of the width in the middle and the top 400 of 1500.
    expect(cell).toEqual({
      path: '/photos/a.jpg',
      rot: 90,
      sx: 500,
      sy: 0,
      sw: 1000,
      sh: 800,
      dx: 0,
      dy: 0,
      dw: 500,
      dh: 400,
    });
  });

  it.each([
    { height: 1, kept: false, why: 'a sliver 0.5 px high' },
    { height: 0.9, kept: false, why: 'a sliver under 0.5 px' },
    { height: 1.2, kept: true, why: 'a strip 0.6 px high' },
  ])('leaves out $why', ({ height, kept }) => {
    // A 1000 px wide photo letterboxed into a 500 px wide cell is drawn at half size.
    useDocument([testPhoto('a', 1000, height, { fit: 'contain' })], GRID_2X2, ['a']);
    expect(buildExportSpec(noBox)!.cells).toHaveLength(kept ? 1 : 0);
  });

  it('leaves out empty slots, photos no longer in the document and slots without a rectangle', () => {
    const plan: LayoutPlan = { ...plainPlan(row(0.5, leaf(0), leaf(1)), 4) };
    useDocument([testPhoto('a'), testPhoto('b')], plan, ['gone', null, 'a', 'b']);
    expect(buildExportSpec(noBox)!.cells).toEqual([]);
    doc.layout.assignment = ['b', 'a'];
    expect(buildExportSpec(noBox)!.cells.map((cell) => cell.path)).toEqual([
      '/photos/b.jpg',
      '/photos/a.jpg',
    ]);
  });

  it('sends a box centrepiece as the page-drawn image of the whole centre cell', () => {
    const centreOnly: LayoutPlan = {
      panels: [],
      centerpiece: { aspect: 2.3 },
      centerpieceSlot: 0,
      slotCount: 1,
    };
    const box = { ...defaultBox(), aspect: 2.3 };
    useDocument([], centreOnly, [''], { centerpiece: box });
    const render = vi.fn(() => 'iVBORw0KGgo=');
    const spec = buildExportSpec(render)!;
    // The centre: 40 % of 1000 × 800 is 400 × 320, shaped 2.3 : 1 → 400 × 173.9…
    const rect = { x: 300, y: 400 - 400 / 2.3 / 2, w: 400, h: 400 / 2.3 };
    expect(render).toHaveBeenCalledWith(doc.centerpiece, rect);
    expect(spec.cells).toEqual([
      {
        path: '',
        rot: 0,
        sx: 0,
        sy: 0,
        sw: 400,
        sh: 174,
        dx: 300,
        dy: rect.y,
        dw: 400,
        dh: rect.h,
        data: 'iVBORw0KGgo=',
      },
    ]);
  });

  it('frames a photo centrepiece like any other photo', () => {
    const plan: LayoutPlan = {
      panels: [{ tree: leaf(0), band: 'top' }],
      centerpiece: { aspect: 1.5 },
      centerpieceSlot: 1,
      slotCount: 2,
    };
    useDocument([testPhoto('c', 3000, 2000), testPhoto('a')], plan, ['a', 'c'], {
      centerpiece: { kind: 'photo', id: 'c' },
    });
    const cells = buildExportSpec(noBox)!.cells;
    expect(cells.map((cell) => cell.path)).toEqual(['/photos/a.jpg', '/photos/c.jpg']);
    expectNear(cells[1], { sx: 0, sy: 0, sw: 3000, dw: 400, dh: 800 / 3 });
  });
});

describe('scaleSpec', () => {
  const a2: ExportSpec = {
    width: 4961,
    height: 7016,
    background: '#ffffff',
    dpi: 300,
    cells: [
      {
        path: '/p.jpg',
        rot: 90,
        sx: 10,
        sy: 20,
        sw: 3000,
        sh: 2000,
        dx: 59,
        dy: 70.5,
        dw: 2400,
        dh: 1600,
      },
      {
        path: '',
        rot: 0,
        sx: 0,
        sy: 0,
        sw: 900,
        sh: 500,
        dx: 1000,
        dy: 3000,
        dw: 900,
        dh: 500,
        data: 'QUJD',
      },
    ],
  };

  it('scales an A2 page for a 4096 px screen, destinations only', () => {
    const factor = 4096 / 7016;
    const scaled = scaleSpec(a2, factor);
    expect([scaled.width, scaled.height]).toEqual([2896, 4096]);
    expect(scaled.dpi).toBe(300);
    scaled.cells.forEach((cell, i) => {
      const full = a2.cells[i];
      expect(cell).toEqual({
        ...full,
        dx: full.dx * factor,
        dy: full.dy * factor,
        dw: full.dw * factor,
        dh: full.dh * factor,
      });
    });
    expect(a2.cells[0].dx).toBe(59);
  });

  it('never enlarges and never shrinks a side to nothing', () => {
    expect(scaleSpec(a2, 1)).toBe(a2);
    expect(scaleSpec(a2, 3)).toBe(a2);
    const tiny = scaleSpec({ ...a2, width: 3000, height: 1 }, 0.1);
    expect([tiny.width, tiny.height]).toEqual([300, 1]);
  });
});
