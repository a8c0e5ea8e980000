import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LoadOutcome, PhotoMeta, Progress } from '../../../platform';
import { IMAGE_EXTENSIONS } from '../../../platform/contract';
import { onArrangementRequest } from '../../document/arrange-requests';
import { defaultDocument, docPhotoFrom } from '../../document/defaults';
import { doc, replaceDocument, ui } from '../../document/store';
import { banner, bannerText } from '../../document/banner';

// The backend and the dialogs, as a test drives them.
const native = vi.hoisted(() => ({
  listeners: new Map<string, (payload: unknown) => void>(),
  invoke: vi.fn<(command: string, args: Record<string, unknown>) => Promise<unknown>>(),
  openDialog: vi.fn<(options: Record<string, unknown>) => Promise<unknown>>(),
  message: vi.fn<(text: string, options: unknown) => Promise<void>>(),
}));

vi.mock('../../../platform', () => ({
  invoke: native.invoke,
  openDialog: native.openDialog,
  message: native.message,
  listen: (event: string, handler: (payload: unknown) => void) => {
    native.listeners.set(event, handler);
    return () => native.listeners.delete(event);
  },
}));
const arrangeRequests = vi.fn();
onArrangementRequest(arrangeRequests);

const {
  addFolder,
  addPaths,
  addPhotos,
  dropOverlay,
  handleDragDrop,
  importDropped,
  importState,
  interceptDrop,
  loadWithProgress,
  replacePhoto,
  replacePhotoFromTray,
  runImport,
} = await import('.');

function meta(path: string): PhotoMeta {
  const name = path.slice(path.lastIndexOf('/') + 1);
  return { path, name, width: 40, height: 30, thumb: `data:${name}`, faces: [] };
}

/**
 * A backend that loads every path except those named in `unreadable`, and marks those named in
 * `damaged` as read only in part.
 */
function backend(unreadable: string[] = [], expanded: string[] = [], damaged: string[] = []) {
  native.invoke.mockImplementation(async (command, args) => {
    if (command === 'expand_image_paths') return expanded;
    if (command !== 'load_images') throw `unexpected ${command}`;
    const paths = args.paths as string[];
    const outcome: LoadOutcome = { loaded: [], errors: [] };
    paths.forEach((path, index) => {
      if (unreadable.includes(path)) outcome.errors.push(`decode ${path}: not an image`);
      else if (damaged.includes(path))
        outcome.loaded.push(Object.assign(meta(path), { damaged: true }));
      else outcome.loaded.push(meta(path));
      const progress: Progress = { current: index + 1, total: paths.length, name: path };
      native.listeners.get('import-progress')?.(progress);
    });
    return outcome;
  });
}

const loadCalls = () =>
  native.invoke.mock.calls.filter(([command]) => command === 'load_images').map(([, a]) => a);

beforeEach(() => {
  replaceDocument(defaultDocument());
  banner.messages = [];
  ui.progress = null;
});

afterEach(() => {
  vi.clearAllMocks();
  native.listeners.clear();
});

describe('addPaths', () => {
  it.each<[string, string[], string[], string[], string[]]>([
    // name, present, given, loaded, messages
    ['adds new paths in order', [], ['/a', '/b', '/c'], ['/a', '/b', '/c'], []],
    [
      'skips three present files without calling the backend',
      ['/a', '/b', '/c'],
      ['/a', '/b', '/c'],
      [],
      ['Skipped 3 photos already in the project.'],
    ],
    [
      'counts a path given twice in one batch as skipped',
      [],
      ['/a', '/b', '/a'],
      ['/a', '/b'],
      ['Skipped 1 photo already in the project.'],
    ],
    [
      'compares paths as exact strings',
      ['/a.jpg'],
      ['/A.jpg', '/a.jpg/', '/a.jpg'],
      ['/A.jpg', '/a.jpg/'],
      ['Skipped 1 photo already in the project.'],
    ],
  ])('%s', async (_, present, given, loaded, messages) => {
    doc.photos.push(...present.map((path) => docPhotoFrom(meta(path))));
    backend();
    expect(await addPaths(given)).toEqual(messages);
    expect(loadCalls()).toEqual(loaded.length ? [{ paths: loaded }] : []);
    expect(doc.photos.map((photo) => photo.path)).toEqual([...present, ...loaded]);
    expect(arrangeRequests).toHaveBeenCalledTimes(loaded.length ? 1 : 0);
  });

  it('adds the readable photos and reports the unreadable one, then the notice', async () => {
    doc.photos.push(docPhotoFrom(meta('/old.jpg')));
    backend(['/bad.txt']);
    const given = ['/1.jpg', '/2.jpg', '/bad.txt', '/old.jpg', '/3.jpg', '/4.jpg'];
    expect(await addPaths(given)).toEqual([
      'decode /bad.txt: not an image',
      'Skipped 1 photo already in the project.',
    ]);
    expect(doc.photos.map((photo) => photo.name)).toEqual([
      'old.jpg',
      '1.jpg',
      '2.jpg',
      '3.jpg',
      '4.jpg',
    ]);
    expect(arrangeRequests).toHaveBeenCalledOnce();
  });

  it('adds damaged photos and names each in the banner, after the errors', async () => {
    doc.photos.push(docPhotoFrom(meta('/old.jpg')));
    backend(['/bad.txt'], [], ['/half.jpg', '/cut.png']);
    const given = ['/half.jpg', '/bad.txt', '/ok.jpg', '/cut.png', '/old.jpg'];
    await runImport(() => addPaths(given));
    expect(bannerText(banner.messages)).toBe(
      'decode /bad.txt: not an image; ' +
        'half.jpg is damaged: only part of it could be read.; ' +
        'cut.png is damaged: only part of it could be read.; ' +
        'Skipped 1 photo already in the project.',
    );
    expect(doc.photos.map((photo) => photo.name)).toEqual([
      'old.jpg',
      'half.jpg',
      'ok.jpg',
      'cut.png',
    ]);
    // The mark is news for this import, not part of the project.
    expect(doc.photos.some((photo) => 'damaged' in photo)).toBe(false);
  });

  it('makes new photo records with fresh distinct ids and the default framing', async () => {
    backend();
    await addPaths(['/a.jpg', '/b.jpg']);
    const [a, b] = doc.photos;
    expect(a).toEqual({
      ...meta('/a.jpg'),
      id: expect.stringMatching(
        /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
      ),
      focusX: 0.5,
      focusY: 0.5,
      zoom: 1,
      manual: false,
    });
    expect(a.id).not.toBe(b.id);
  });

  it('asks for no arrangement when nothing loaded', async () => {
    backend(['/bad']);
    expect(await addPaths(['/bad'])).toEqual(['decode /bad: not an image']);
    expect(doc.photos).toEqual([]);
    expect(arrangeRequests).not.toHaveBeenCalled();
  });
});

describe('loadWithProgress', () => {
  it('listens before loading, shows the last event received, then clears the bar', async () => {
    const seen: unknown[] = [];
    native.invoke.mockImplementation(async () => {
      seen.push({ ...ui.progress });
      native.listeners.get('import-progress')?.({ current: 2, total: 3, name: 'b.jpg' });
      native.listeners.get('import-progress')?.({ current: 1, total: 3, name: 'a.jpg' });
      seen.push({ ...ui.progress });
      return { loaded: [], errors: [] };
    });
    await loadWithProgress(['/a', '/b', '/c']);
    expect(seen).toEqual([
      { label: 'Detecting faces', current: 0, total: 3, detail: '' },
      { label: 'Detecting faces', current: 1, total: 3, detail: 'a.jpg' },
    ]);
    expect(ui.progress).toBeNull();
    expect(native.listeners.size).toBe(0);
  });

  it('clears the bar and unsubscribes when the load fails, passing the failure on', async () => {
    native.invoke.mockRejectedValue('import failed: worker panicked');
    await expect(loadWithProgress(['/a'])).rejects.toBe('import failed: worker panicked');
    expect(ui.progress).toBeNull();
    expect(native.listeners.size).toBe(0);
  });
});

describe('dialogs and drops', () => {
  it.each<[string, () => Promise<string[]>, unknown, string[]]>([
    ['Add photos cancelled', addPhotos, null, []],
    ['Add folder cancelled', addFolder, null, []],
    ['an empty folder', addFolder, '/empty', ['No images found in that folder.']],
    [
      'an empty drop',
      () => importDropped(['/empty']),
      null,
      ['No images found in the dropped items.'],
    ],
  ])('%s', async (_, task, chosen, messages) => {
    native.openDialog.mockResolvedValue(chosen);
    backend([], []);
    expect(await task()).toEqual(messages);
    expect(loadCalls()).toEqual([]);
  });

  it('Add photos asks for several images and adds them', async () => {
    native.openDialog.mockResolvedValue(['/x.jpg', '/y.jpg']);
    backend();
    await addPhotos();
    expect(native.openDialog.mock.calls[0][0]).toMatchObject({
      multiple: true,
      filters: [
        {
          name: 'Images',
          extensions: IMAGE_EXTENSIONS,
        },
      ],
    });
    expect(doc.photos).toHaveLength(2);
  });

  it('Add folder expands the chosen folder, subfolders included, and adds what it finds', async () => {
    native.openDialog.mockResolvedValue('/photos');
    backend([], ['/photos/a.jpg', '/photos/sub/b.jpg']);
    await addFolder();
    expect(native.openDialog.mock.calls[0][0]).toMatchObject({
      directory: true,
      title: 'Add a folder of photos',
    });
    expect(native.invoke.mock.calls[0]).toEqual(['expand_image_paths', { paths: ['/photos'] }]);
    expect(doc.photos.map((photo) => photo.path)).toEqual(['/photos/a.jpg', '/photos/sub/b.jpg']);
  });
});

describe('runImport', () => {
  it('puts the messages in the banner, replacing what it showed, and clears the flag', async () => {
    banner.messages = ['old message'];
    await runImport(async () => ['one', 'two']);
    expect(banner.messages).toEqual(['one', 'two']);
    await runImport(async () => []);
    expect(banner.messages).toEqual([]);
    expect(importState.running).toBe(false);
  });

  it('shows a failure as the only message and leaves the document as it was', async () => {
    native.invoke.mockRejectedValue('expand: permission denied');
    await runImport(() => importDropped(['/x']));
    expect(banner.messages).toEqual(['expand: permission denied']);
    expect(doc.photos).toEqual([]);
    expect(ui.progress).toBeNull();
    expect(importState.running).toBe(false);
  });

  it('drops a request while an import runs', async () => {
    let finish: (messages: string[]) => void = () => undefined;
    const first = runImport(() => new Promise<string[]>((resolve) => (finish = resolve)));
    expect(importState.running).toBe(true);
    const second = vi.fn(async () => ['second']);
    await runImport(second);
    finish(['first']);
    await first;
    expect(second).not.toHaveBeenCalled();
    expect(banner.messages).toEqual(['first']);
  });
});

describe('drop handling', () => {
  it('shows the overlay for a drag with paths and hides it on leave and drop', () => {
    handleDragDrop({ type: 'enter', paths: [] });
    expect(dropOverlay.shown).toBe(false);
    handleDragDrop({ type: 'enter', paths: ['/a'] });
    handleDragDrop({ type: 'over' });
    expect(dropOverlay.shown).toBe(true);
    handleDragDrop({ type: 'leave' });
    expect(dropOverlay.shown).toBe(false);
    handleDragDrop({ type: 'enter', paths: ['/a'] });
    handleDragDrop({ type: 'drop', paths: [] });
    expect(dropOverlay.shown).toBe(false);
    expect(native.invoke).not.toHaveBeenCalled();
  });

  it('imports the dropped items unless an interceptor takes them', async () => {
    backend([], ['/d/a.jpg']);
    const stop = interceptDrop((paths) => paths.length === 1 && paths[0].endsWith('.tvq'));
    handleDragDrop({ type: 'drop', paths: ['/p.tvq'] });
    expect(native.invoke).not.toHaveBeenCalled();
    handleDragDrop({ type: 'drop', paths: ['/d'] });
    await vi.waitFor(() => expect(doc.photos).toHaveLength(1));
    stop();
  });
});

describe('replacePhoto', () => {
  function rotatedManualPhoto() {
    const photo = docPhotoFrom(meta('/old.jpg'));
    Object.assign(photo, {
      focusX: 0.2,
      focusY: 0.7,
      zoom: 1.8,
      manual: true,
      rotation: 90,
      fit: 'contain',
    });
    return photo;
  }

  it('swaps the file in place, keeping identity and framing, dropping the rotation', async () => {
    const photo = rotatedManualPhoto();
    doc.photos.push(docPhotoFrom(meta('/first.jpg')), photo);
    native.openDialog.mockResolvedValue('/new.jpg');
    backend();
    expect(await replacePhoto(photo.id)).toEqual([]);
    expect(doc.photos[1]).toEqual({
      ...meta('/new.jpg'),
      id: photo.id,
      focusX: 0.2,
      focusY: 0.7,
      zoom: 1.8,
      manual: true,
      fit: 'contain',
    });
    expect(arrangeRequests).not.toHaveBeenCalled();
  });

  it('shows load errors and failures in a message box titled Tavolux', async () => {
    const photo = rotatedManualPhoto();
    doc.photos.push(photo);
    native.openDialog.mockResolvedValue('/bad.txt');
    backend(['/bad.txt']);
    await replacePhotoFromTray(photo.id);
    native.invoke.mockRejectedValue('import failed: worker panicked');
    await replacePhotoFromTray(photo.id);
    expect(native.message.mock.calls.map(([text, options]) => [text, options])).toEqual([
      [
        'Couldn’t replace that photo: decode /bad.txt: not an image',
        { title: 'Tavolux', kind: 'error' },
      ],
      [
        'Couldn’t replace that photo: import failed: worker panicked',
        { title: 'Tavolux', kind: 'error' },
      ],
    ]);
    expect(doc.photos[0]).toEqual(photo);
  });
});
