// One image element per photo showing its thumbnail, kept in line with the photo list, with
// smaller copies made on demand: a page of hundreds of small cells draws each photo from a copy
// near its size on screen instead of filtering the whole thumbnail down every time.

interface CachedImage {
  image: HTMLImageElement;
  thumb: string;
  /** Halved copies: level k is the thumbnail at 1/2^k of its size; level 0 is the image. */
  levels: CanvasImageSource[];
  sizes: { width: number; height: number }[];
}

/** Copies stop at this side length; below it the saving is nil. */
const SMALLEST_LEVEL_SIDE = 16;

export interface ScaledImage {
  source: CanvasImageSource;
  width: number;
  height: number;
}

export class ImageCache {
  private readonly entries = new Map<string, CachedImage>();

  /** `onLoad` runs whenever an image finishes loading (or fails). */
  constructor(private readonly onLoad: () => void) {}

  /** New photos get an image, changed thumbnails a new source, removed photos lose theirs. */
  sync(photos: readonly { id: string; thumb: string }[]): void {
    const present = new Set<string>();
    for (const { id, thumb } of photos) {
      present.add(id);
      const entry = this.entries.get(id);
      if (entry === undefined) {
        const image = new Image();
        image.decoding = 'async';
        image.onload = image.onerror = () => this.onLoad();
        image.src = thumb;
        this.entries.set(id, { image, thumb, levels: [], sizes: [] });
      } else if (entry.thumb !== thumb) {
        entry.thumb = thumb;
        entry.levels = [];
        entry.sizes = [];
        entry.image.src = thumb;
      }
    }
    for (const id of this.entries.keys()) if (!present.has(id)) this.drop(id);
  }

  /** The photo's image once it has loaded with a size; undefined before or when it cannot. */
  loaded(id: string): HTMLImageElement | undefined {
    const image = this.entries.get(id)?.image;
    return image !== undefined && image.complete && image.naturalWidth > 0 ? image : undefined;
  }

  /**
   * The smallest copy of the loaded thumbnail that still has at least
   * `width` × `height` pixels (the thumbnail itself when none is that small).
   */
  scaled(id: string, width: number, height: number): ScaledImage | undefined {
    const entry = this.entries.get(id);
    if (entry === undefined || this.loaded(id) === undefined) return undefined;
    if (entry.levels.length === 0) {
      entry.levels.push(entry.image);
      entry.sizes.push({ width: entry.image.naturalWidth, height: entry.image.naturalHeight });
    }
    let level = 0;
    for (;;) {
      const next = this.level(entry, level + 1);
      if (next === undefined || next.width < width || next.height < height) break;
      level++;
    }
    return { source: entry.levels[level], ...entry.sizes[level] };
  }

  /** Images still loading. */
  pending(): number {
    let count = 0;
    for (const { image } of this.entries.values()) if (!image.complete) count++;
    return count;
  }

  clear(): void {
    for (const id of [...this.entries.keys()]) this.drop(id);
  }

  /** The size of level `k`, made from level k - 1 when first asked for; undefined below the last. */
  private level(entry: CachedImage, k: number): { width: number; height: number } | undefined {
    if (k < entry.sizes.length) return entry.sizes[k];
    const above = entry.sizes[k - 1];
    if (Math.min(above.width, above.height) < 2 * SMALLEST_LEVEL_SIDE) return undefined;
    const width = Math.ceil(above.width / 2);
    const height = Math.ceil(above.height / 2);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    // In memory like the stage's own canvas, so that drawing from it needs no copy back.
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (context === null) return undefined;
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'medium';
    context.drawImage(entry.levels[k - 1], 0, 0, width, height);
    entry.levels.push(canvas);
    entry.sizes.push({ width, height });
    return entry.sizes[k];
  }

  private drop(id: string): void {
    const entry = this.entries.get(id);
    if (entry === undefined) return;
    entry.image.onload = entry.image.onerror = null;
    this.entries.delete(id);
  }
}
