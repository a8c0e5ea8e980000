// @vitest-environment jsdom
// Every file dialog the editor opens: its title, and the folder it is offered. A dialog given no
// folder of its own (a bare name or no path) opens in the user's Pictures or Documents folder,
// which the backend chooses by the files it handles.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { GRID_2X2, testPhoto, useDocument } from '../../document/test-document';
import { project } from '../../document/store';
import { exportPage } from '../export/export-page';
import { addFolder, addPhotos } from '../import/sources';
import { openProject, saveProject } from './project-files';
import { EXPORT_DIR_KEY, PROJECT_DIR_KEY } from '../dialogs/remembered-folders';

const platform = vi.hoisted(() => ({
  invoke: vi.fn(),
  listen: vi.fn(() => () => undefined),
  confirm: vi.fn(),
  message: vi.fn(),
  openDialog: vi.fn(),
  saveDialog: vi.fn(),
}));
vi.mock('../../../platform', () => platform);

beforeEach(() => {
  vi.clearAllMocks();
  localStorage.clear();
  useDocument([testPhoto('a'), testPhoto('b')], GRID_2X2, ['a', 'b']);
  project.path = null;
  platform.invoke.mockResolvedValue([]);
  platform.openDialog.mockResolvedValue(null);
  platform.saveDialog.mockResolvedValue(null);
});

type Run = () => Promise<unknown>;

describe('file dialogs', () => {
  it.each<[string, Run, 'open' | 'save', string | undefined, string | undefined, string | null]>([
    ['export, first time', () => exportPage(), 'save', 'Export page', 'collage.png', null],
    [
      'save project, first time',
      () => saveProject(true),
      'save',
      'Save project',
      'collage.tvq',
      null,
    ],
    ['open project', () => openProject(), 'open', undefined, undefined, null],
    ['add photos', () => addPhotos(), 'open', undefined, undefined, null],
    ['add a folder', () => addFolder(), 'open', 'Add a folder of photos', undefined, null],
    [
      'export after one to /home/ann/Posters',
      () => exportPage(),
      'save',
      'Export page',
      '/home/ann/Posters/collage.png',
      EXPORT_DIR_KEY,
    ],
    [
      'save project after one to /home/ann/Posters',
      () => saveProject(true),
      'save',
      'Save project',
      '/home/ann/Posters/collage.tvq',
      PROJECT_DIR_KEY,
    ],
  ])('%s: titled %s, offered %s', async (_, run, kind, title, defaultPath, remembered) => {
    if (remembered !== null) localStorage.setItem(remembered, '/home/ann/Posters');
    await run();
    const dialog = kind === 'open' ? platform.openDialog : platform.saveDialog;
    expect(dialog).toHaveBeenCalledTimes(1);
    const options = dialog.mock.calls[0][0] as { title?: string; defaultPath?: string };
    expect(options.title).toBe(title);
    expect(options.defaultPath).toBe(defaultPath);
  });

  it.each<[string, Run, string, string]>([
    ['the export', () => exportPage(), EXPORT_DIR_KEY, '/home/ann/Posters/grandma.pdf'],
    ['the project', () => saveProject(true), PROJECT_DIR_KEY, '/home/ann/Albums/grandma.tvq'],
  ])('%s remembers the folder it was saved in, and only its own', async (_, run, key, path) => {
    platform.saveDialog.mockResolvedValue(path);
    await run();
    expect(localStorage.getItem(key)).toBe(path.slice(0, path.lastIndexOf('/')));
    const other = key === EXPORT_DIR_KEY ? PROJECT_DIR_KEY : EXPORT_DIR_KEY;
    expect(localStorage.getItem(other)).toBeNull();
  });
});
