import { beforeEach, describe, expect, it, vi } from 'vitest';
import { watch } from 'vue';
import { defaultDocument, docPhotoFrom } from '../../document/defaults';
import { doc, replaceDocument, ui } from '../../document/store';
import type { ProgressInfo } from '../../document/types';
import { colourKey, readMissingColours, thumbColour } from './colour-keys';

// Thumbnails named by the colour of every pixel; "bad" cannot be decoded.
const readThumbPixels = vi.hoisted(() =>
  vi.fn(async (thumb: string): Promise<Uint8ClampedArray | null> => {
    await Promise.resolve();
    if (thumb.startsWith('bad')) return null;
    const [r, g, b] = thumb.split(':')[1].split(',').map(Number);
    return Uint8ClampedArray.from([r, g, b, 255, r, g, b, 255]);
  }),
);
vi.mock('./thumb-pixels', () => ({ readThumbPixels }));

function usePhotos(thumbs: string[]): void {
  replaceDocument(defaultDocument());
  doc.photos = thumbs.map((thumb, i) =>
    docPhotoFrom(
      { path: `/p/${i}.jpg`, name: `${i}.jpg`, width: 10, height: 10, thumb, faces: [] },
      `id-${i}`,
    ),
  );
}

beforeEach(() => {
  ui.progress = null;
  readThumbPixels.mockClear();
});

describe('reading colours', () => {
  it('reads each unread thumbnail once, counting up with the names, then clears', async () => {
    usePhotos(['rgb:255,255,255', 'rgb:0,0,0', 'bad-1', 'rgb:255,0,0']);
    doc.colourSort.mode = 'hue';
    expect(doc.photos.map((p) => colourKey(p.thumb))).toEqual([180, 180, 180, 180]);

    const seen: ProgressInfo[] = [];
    const reading = readMissingColours();
    expect(ui.progress).toEqual({ label: 'Reading colours', current: 0, total: 4, detail: '' });
    const timer = setInterval(() => ui.progress && seen.push({ ...ui.progress }), 0);
    expect(await readMissingColours()).toBe(false); // one read at a time
    expect(await reading).toBe(true);
    clearInterval(timer);

    expect(ui.progress).toBeNull();
    expect(readThumbPixels).toHaveBeenCalledTimes(4);
    const grey = 360 + (1 - 0.2158605) * 60; // (128, 128, 128) for the unreadable one
    const keys = doc.photos.map((p) => colourKey(p.thumb));
    expect(keys.slice(0, 2)).toEqual([360, 420]);
    expect(keys[2]).toBeCloseTo(grey, 4);
    expect(keys[3]).toBe(0);
    doc.colourSort.mode = 'luminance';
    expect(colourKey('rgb:255,0,0')).toBeCloseTo(0.7874, 10);

    expect(await readMissingColours()).toBe(false); // nothing left to read
    expect(readThumbPixels).toHaveBeenCalledTimes(4);
  });

  it('reports every photo done with its name, up to the total', async () => {
    usePhotos(Array.from({ length: 11 }, (_, i) => `rgb:${i + 1},${i + 3},7`));
    const seen: (ProgressInfo | null)[] = [];
    const stop = watch(
      () => ui.progress,
      (progress) => seen.push(progress && { ...progress }),
      { flush: 'sync' },
    );
    await readMissingColours();
    stop();
    expect(seen[0]).toEqual({ label: 'Reading colours', current: 0, total: 11, detail: '' });
    expect(seen.slice(1, -1).map((p) => p?.current)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
    expect(new Set(seen.slice(1, -1).map((p) => p?.detail)).size).toBe(11);
    expect(seen.at(-1)).toBeNull();
  });

  it('shares a colour between photos with the same thumbnail and remembers failures', async () => {
    usePhotos([]);
    expect(await thumbColour('bad-2')).toEqual({ r: 128, g: 128, b: 128 });
    expect(await thumbColour('bad-2')).toEqual({ r: 128, g: 128, b: 128 });
    expect(readThumbPixels).toHaveBeenCalledTimes(1);
  });
});
