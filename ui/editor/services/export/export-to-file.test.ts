// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { banner, SAVED_NOTICE_MS, showMessages } from '../../document/banner';
import { ui } from '../../document/store';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';
import { exportToFile, savedText, showSavedInFolder } from './export-to-file';

const platform = vi.hoisted(() => ({
  invoke: vi.fn(),
  saveDialog: vi.fn(),
  listen: vi.fn(() => () => undefined),
  showInFolder: vi.fn(),
}));
vi.mock('../../../platform', () => platform);

const CHOSEN = '/home/ann/out/mosaic-for-grandma.png';

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  showMessages(['an old message']);
  // Photos large enough to print sharp in their cells.
  useDocument([testPhoto('a', 3000, 2000), testPhoto('b', 3000, 2000)], GRID_2X2, ['a', 'b']);
  platform.saveDialog.mockResolvedValue(CHOSEN);
  platform.invoke.mockResolvedValue([]);
});

afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});

describe('exportToFile', () => {
  it('clears the banner and confirms the written file by name for a few seconds', async () => {
    await exportToFile();
    expect(banner.messages).toEqual([]);
    expect(banner.savedPath).toBe(CHOSEN);
    expect(savedText(CHOSEN)).toBe('Saved mosaic-for-grandma.png');
    vi.advanceTimersByTime(SAVED_NOTICE_MS - 1);
    expect(banner.savedPath).toBe(CHOSEN);
    vi.advanceTimersByTime(1);
    expect(banner.savedPath).toBeNull();
  });

  it('confirms a file written with blank cells beside the warning', async () => {
    platform.invoke.mockResolvedValue(['decode /a.jpg: gone']);
    await exportToFile();
    expect(banner.messages).toEqual(['Exported, but 1 image couldn’t be read and was left blank.']);
    expect(banner.savedPath).toBe(CHOSEN);
  });

  it('repeats how many photos print soft beside the confirmation', async () => {
    useDocument([testPhoto('a', 3000, 2000), testPhoto('b', 300, 200)], GRID_2X2, ['a', 'b']);
    await exportToFile();
    expect(banner.messages).toEqual(['1 photo prints below 150 ppi']);
    expect(banner.savedPath).toBe(CHOSEN);
  });

  it.each([
    ['the dialog is cancelled', () => platform.saveDialog.mockResolvedValue(null), []],
    [
      'the export fails',
      () => platform.invoke.mockRejectedValue('write /home/ann/out: disk full'),
      ['write /home/ann/out: disk full'],
    ],
  ])('confirms nothing when %s', async (_, arrange, messages) => {
    arrange();
    await exportToFile();
    expect(banner.messages).toEqual(messages);
    expect(banner.savedPath).toBeNull();
  });

  it('lets the next messages replace the confirmation, and a later one stay its full time', async () => {
    await exportToFile();
    showMessages(['No images found in that folder.']);
    expect(banner.savedPath).toBeNull();
    vi.advanceTimersByTime(SAVED_NOTICE_MS / 2);
    await exportToFile();
    // The first confirmation's timer must not cut the second one short.
    vi.advanceTimersByTime(SAVED_NOTICE_MS / 2 + 1);
    expect(banner.savedPath).toBe(CHOSEN);
  });

  it('is refused without a word while progress shows', async () => {
    ui.progress = { label: 'Detecting faces', current: 1, total: 3, detail: '' };
    await exportToFile();
    ui.progress = null;
    expect(platform.saveDialog).not.toHaveBeenCalled();
    expect(banner.messages).toEqual(['an old message']);
  });

  it.each([
    ['shows the file in its folder', undefined, []],
    [
      'says why the desktop could not show it',
      'show_in_folder: no file manager',
      ['show_in_folder: no file manager'],
    ],
  ])('%s', async (_, failure, messages) => {
    if (failure) platform.showInFolder.mockRejectedValue(failure);
    else platform.showInFolder.mockResolvedValue(undefined);
    showMessages([]);
    await showSavedInFolder(CHOSEN);
    expect(platform.showInFolder).toHaveBeenCalledExactlyOnceWith(CHOSEN);
    expect(banner.messages).toEqual(messages);
  });
});
