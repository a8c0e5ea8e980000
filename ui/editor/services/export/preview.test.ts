import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ExportSpec } from '../../../platform';
import { doc } from '../../document/store';
import { missingWarning } from './missing';
import { renderPreview } from './preview';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';

const invoke = vi.hoisted(() => vi.fn());
vi.mock('../../../platform', () => ({ invoke }));

const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
const blobs: Blob[] = [];
const createObjectURL = vi.fn((blob: Blob) => {
  blobs.push(blob);
  return `blob:preview-${blobs.length}`;
});

beforeEach(() => {
  invoke.mockReset();
  blobs.length = 0;
  createObjectURL.mockClear();
  URL.createObjectURL = createObjectURL;
  useDocument([testPhoto('a'), testPhoto('b')], GRID_2X2, ['a', 'b']);
});

function answer(missing: string[] | Error): void {
  invoke.mockImplementation(async (command: string) => {
    if (command === 'preview_collage') return png;
    if (missing instanceof Error) throw 'missing_paths failed';
    return missing;
  });
}

describe('renderPreview', () => {
  it('renders an A2 page at 300 DPI from a 2896 × 4096 spec on a large screen', async () => {
    doc.page = { unit: 'mm', width: 420, height: 594, dpi: 300, exportQuality: 92 };
    answer([]);
    const result = await renderPreview(4096);
    expect(result).toEqual({ url: 'blob:preview-1', warning: null });
    expect(blobs[0].type).toBe('image/png');
    const spec = (
      invoke.mock.calls.find(([c]) => c === 'preview_collage')![1] as { spec: ExportSpec }
    ).spec;
    expect([spec.width, spec.height, spec.dpi]).toEqual([2896, 4096, 300]);
  });

  it('sends a small page unscaled and names the missing photos', async () => {
    answer(['/photos/b.jpg']);
    const result = await renderPreview(4096);
    expect(result).toEqual({
      url: 'blob:preview-1',
      warning: '1 source photo is missing, so its cell is shown blank.',
    });
    const spec = (
      invoke.mock.calls.find(([c]) => c === 'preview_collage')![1] as { spec: ExportSpec }
    ).spec;
    expect([spec.width, spec.height]).toEqual([1000, 800]);
  });

  it.each([
    {
      why: 'an emptied width',
      change: () => (doc.page.width = NaN),
      error: 'Page size and DPI must be finite numbers.',
    },
    {
      why: 'no plan',
      change: () => (doc.layout.plan = null),
      error: 'Nothing to preview yet, add photos or a centre box first.',
    },
  ])('reports $why without calling the backend', async ({ change, error }) => {
    change();
    expect(await renderPreview(2000)).toEqual({ error });
    expect(invoke).not.toHaveBeenCalled();
  });

  it('shows the backend’s failure unchanged', async () => {
    invoke.mockRejectedValue('output size must be greater than zero');
    expect(await renderPreview(2000)).toEqual({ error: 'output size must be greater than zero' });
    expect(createObjectURL).not.toHaveBeenCalled();
  });
});

describe('missingWarning', () => {
  const spec = (paths: string[], data?: string): ExportSpec => ({
    width: 10,
    height: 10,
    background: '#fff',
    dpi: 96,
    cells: paths.map((path) => ({
      path,
      data,
      sx: 0,
      sy: 0,
      sw: 1,
      sh: 1,
      dx: 0,
      dy: 0,
      dw: 1,
      dh: 1,
    })),
  });

  it('asks once per distinct photo path and counts the missing ones', async () => {
    answer(['/x.jpg', '/y.jpg']);
    expect(await missingWarning(spec(['/x.jpg', '/y.jpg', '/x.jpg', '']))).toBe(
      '2 source photos are missing, so their cells are shown blank.',
    );
    expect(invoke).toHaveBeenCalledWith('missing_paths', { paths: ['/x.jpg', '/y.jpg'] });
  });

  it.each([
    { why: 'no photo cell', cells: spec([], undefined), missing: [] as string[] | Error },
    { why: 'only the box image', cells: spec([''], 'QUJD'), missing: [] },
    { why: 'nothing missing', cells: spec(['/x.jpg']), missing: [] },
    { why: 'a failing check', cells: spec(['/x.jpg']), missing: new Error() },
  ])('gives no warning for $why', async ({ cells, missing }) => {
    answer(missing);
    expect(await missingWarning(cells)).toBeNull();
  });
});
