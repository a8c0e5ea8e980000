// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ExportSpec } from '../../../platform';
import { doc, ui } from '../../document/store';
import { exportPage, exportQuality } from './export-page';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';

const platform = vi.hoisted(() => {
  const handlers = new Map<string, (payload: unknown) => void>();
  return {
    handlers,
    invoke: vi.fn(),
    saveDialog: vi.fn(),
    listen: vi.fn((event: string, handler: (payload: unknown) => void) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    }),
  };
});
vi.mock('../../../platform', () => platform);

beforeEach(() => {
  vi.clearAllMocks();
  localStorage.clear();
  useDocument([testPhoto('a'), testPhoto('b')], GRID_2X2, ['a', 'b']);
  platform.saveDialog.mockResolvedValue('/home/ann/out/page.JPEG');
  platform.invoke.mockResolvedValue([]);
});

describe('exportQuality', () => {
  it.each([
    [undefined, 92],
    [30, 50],
    [100.4, 100],
    [77.5, 78],
    [120, 100],
  ])('sends %s as %s', (stored, sent) => {
    expect(exportQuality(stored)).toBe(sent);
  });
});

describe('exportPage', () => {
  it('exports the full-size spec in the format of the chosen name, with progress', async () => {
    doc.page.exportQuality = 30;
    const seen: unknown[] = [];
    platform.invoke.mockImplementation(async () => {
      seen.push(ui.progress);
      platform.handlers.get('export-progress')?.({ current: 2, total: 2, name: '' });
      platform.handlers.get('export-progress')?.({ current: 1, total: 2, name: '' });
      seen.push(ui.progress);
      return [];
    });
    expect(await exportPage()).toBeNull();
    expect(platform.saveDialog).toHaveBeenCalledWith({
      title: 'Export page',
      filters: [
        { name: 'PNG image', extensions: ['png'] },
        { name: 'WebP image', extensions: ['webp'] },
        { name: 'JPEG image', extensions: ['jpg', 'jpeg'] },
        { name: 'PDF document', extensions: ['pdf'] },
      ],
      defaultPath: 'collage.png',
    });
    const [command, args] = platform.invoke.mock.calls[0] as [string, { spec: ExportSpec }];
    expect(command).toBe('export_collage');
    expect(args).toMatchObject({ path: '/home/ann/out/page.JPEG', format: 'jpeg', quality: 50 });
    expect([args.spec.width, args.spec.height, args.spec.cells.length]).toEqual([1000, 800, 2]);
    expect(seen).toEqual([
      { label: 'Exporting', current: 0, total: 2, detail: '' },
      { label: 'Exporting', current: 1, total: 2, detail: '' },
    ]);
    expect(ui.progress).toBeNull();
    expect(platform.handlers.size).toBe(0);
    expect(localStorage.getItem('tavolux.export-dir')).toBe('/home/ann/out');
  });

  it.each([
    {
      blank: ['cell 1: decode x'],
      message: 'Exported, but 1 image couldn’t be read and was left blank.',
    },
    {
      blank: ['a', 'b', 'c'],
      message: 'Exported, but 3 images couldn’t be read and were left blank.',
    },
  ])('counts the cells left blank: $blank.length', async ({ blank, message }) => {
    platform.invoke.mockResolvedValue(blank);
    expect(await exportPage()).toBe(message);
  });

  it('passes on a backend failure and still clears the progress and subscription', async () => {
    platform.invoke.mockRejectedValue('write /x.png: Permission denied');
    expect(await exportPage()).toBe('write /x.png: Permission denied');
    expect(ui.progress).toBeNull();
    expect(platform.handlers.size).toBe(0);
    // The folder is remembered whatever the outcome.
    expect(localStorage.getItem('tavolux.export-dir')).toBe('/home/ann/out');
  });

  it('does nothing more when the dialog is cancelled', async () => {
    platform.saveDialog.mockResolvedValue(null);
    expect(await exportPage()).toBeNull();
    expect(platform.invoke).not.toHaveBeenCalled();
    expect(localStorage.getItem('tavolux.export-dir')).toBeNull();
  });

  it.each([
    {
      why: 'an invalid page',
      change: () => (doc.page.dpi = 1201),
      message: 'DPI is capped at 1200.',
    },
    {
      why: 'nothing arranged',
      change: () => (doc.layout.plan = null),
      message: 'Nothing to export yet, add photos or a centre box first.',
    },
    {
      why: 'no visible cell',
      change: () => (doc.layout.assignment = [null, null, null, null]),
      message: 'Nothing to export yet, add photos or a centre box first.',
    },
    {
      why: 'another operation showing progress',
      change: () => (ui.progress = { label: 'Detecting faces', current: 1, total: 9, detail: '' }),
      message: null,
    },
  ])('refuses $why before asking for a file', async ({ change, message }) => {
    change();
    expect(await exportPage()).toBe(message);
    expect(platform.saveDialog).not.toHaveBeenCalled();
    expect(platform.invoke).not.toHaveBeenCalled();
  });
});
