import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick } from 'vue';
import { defaultDocument, docPhotoFrom } from './defaults';
import { observeDocument, onDocumentQuiet, type QuietObserver } from './observers';
import { doc, replaceDocument, ui, project } from './store';

const fired: QuietObserver[] = [];
const cleanups: (() => void)[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  replaceDocument(defaultDocument());
  for (const name of ['unsaved', 'snapshot', 'recovery'] as const) {
    cleanups.push(onDocumentQuiet(name, () => fired.push(name)));
  }
  cleanups.push(observeDocument());
});

afterEach(() => {
  cleanups.splice(0).forEach((cleanup) => cleanup());
  fired.length = 0;
  vi.useRealTimers();
});

/** Lets the watcher see a change made just before. */
async function settle(): Promise<void> {
  await nextTick();
}

const photo = () =>
  docPhotoFrom({ path: '/a.jpg', name: 'a.jpg', width: 4, height: 3, thumb: 'data:,', faces: [] });

describe('delayed observers of the document', () => {
  it('fire once each after 150, 500 and 2000 ms of quiet', async () => {
    doc.page.width = 200;
    await settle();
    await vi.advanceTimersByTimeAsync(149);
    expect(fired).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(fired).toEqual(['unsaved']);
    await vi.advanceTimersByTimeAsync(350);
    expect(fired).toEqual(['unsaved', 'snapshot']);
    await vi.advanceTimersByTimeAsync(1500);
    expect(fired).toEqual(['unsaved', 'snapshot', 'recovery']);
    await vi.advanceTimersByTimeAsync(5000);
    expect(fired).toHaveLength(3);
  });

  it('restart every wait with each change, so a burst counts as one', async () => {
    for (let step = 0; step < 10; step++) {
      doc.style.spacingMm = step;
      await settle();
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(fired).toEqual([]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(fired).toEqual(['unsaved', 'snapshot', 'recovery']);
  });

  it.each<[string, () => void]>([
    ['a photo added', () => doc.photos.push(photo())],
    ['a whole document replaced', () => replaceDocument(defaultDocument())],
  ])('follow %s', async (_, change) => {
    change();
    await settle();
    await vi.advanceTimersByTimeAsync(2000);
    expect(fired).toEqual(['unsaved', 'snapshot', 'recovery']);
  });

  it('follow a change deep inside a photo, its thumbnail included', async () => {
    doc.photos.push(photo());
    await settle();
    await vi.advanceTimersByTimeAsync(2000);
    fired.length = 0;
    doc.photos[0].thumb = 'data:image/jpeg;base64,AAAA';
    await settle();
    await vi.advanceTimersByTimeAsync(2000);
    expect(fired).toEqual(['unsaved', 'snapshot', 'recovery']);
  });

  it('ignore the page-local state', async () => {
    ui.selectedSlot = 3;
    ui.progress = { label: 'Arranging', current: 1, total: 2, detail: '' };
    project.path = '/somewhere.tvq';
    await settle();
    await vi.advanceTimersByTimeAsync(3000);
    expect(fired).toEqual([]);
  });

  it('stop, with pending waits cancelled, when the page goes away', async () => {
    doc.page.dpi = 200;
    await settle();
    cleanups.pop()?.();
    await vi.advanceTimersByTimeAsync(3000);
    expect(fired).toEqual([]);
  });

  it('keep running the other hooks when one throws', async () => {
    const thrown: unknown[] = [];
    vi.stubGlobal('queueMicrotask', (task: () => void) => {
      try {
        task();
      } catch (error) {
        thrown.push(error);
      }
    });
    const reached: string[] = [];
    cleanups.push(
      onDocumentQuiet('unsaved', () => {
        throw new Error('hook broke');
      }),
      onDocumentQuiet('unsaved', () => reached.push('after the broken hook')),
    );
    doc.page.height = 100;
    await settle();
    await vi.advanceTimersByTimeAsync(150);
    vi.unstubAllGlobals();
    expect(reached).toEqual(['after the broken hook']);
    expect(thrown).toHaveLength(1);
  });
});
