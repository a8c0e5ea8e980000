// One image element per photo showing its thumbnail, kept in line with the photo list, with
// smaller copies made on demand: a page of hundreds of small cells draws each photo from a copy
// near its size on screen instead of filtering the whole thumbnail down every time.

interface CachedImage {
  image: HTMLImageElement;
  thumb: string;
  /** Halved copies made so far: level k is the thumbnail at 1/2^k of its size; level 0 is the image. */
  levels: CanvasImageSource[];
}

export interface Size {
  width: number;
  height: number;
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
        this.entries.set(id, { image, thumb, levels: [] });
      } else if (entry.thumb !== thumb) {
        entry.thumb = thumb;
        entry.levels = [];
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
    const image = this.loaded(id);
    if (entry === undefined || image === undefined) return undefined;
    const sizes = halvedSizes(image.naturalWidth, image.naturalHeight);
    let level = levelFor(sizes, width, height);
    if (entry.levels.length === 0) entry.levels.push(image);
    while (entry.levels.length <= level) {
      const copy = halvedCopy(entry.levels[entry.levels.length - 1], sizes[entry.levels.length]);
      if (copy === null) {
        level = entry.levels.length - 1;
        break;
      }
      entry.levels.push(copy);
    }
    return { source: entry.levels[level], ...sizes[level] };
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

  private drop(id: string): void {
    const entry = this.entries.get(id);
    if (entry === undefined) return;
    entry.image.onload = entry.image.onerror = null;
    this.entries.delete(id);
  }
}

/** The sizes of an image and of its halved copies, down to the smallest worth making. */
export function halvedSizes(width: number, height: number): Size[] {
  const sizes: Size[] = [{ width, height }];
  for (;;) {
    const last = sizes[sizes.length - 1];
    if (Math.min(last.width, last.height) < 2 * SMALLEST_LEVEL_SIDE) return sizes;
    sizes.push({ width: Math.ceil(last.width / 2), height: Math.ceil(last.height / 2) });
  }
}

/** The last of `sizes` (largest first) that is at least `width` × `height`; 0 when none is. */
export function levelFor(sizes: readonly Size[], width: number, height: number): number {
  let level = 0;
  while (
    level + 1 < sizes.length &&
    sizes[level + 1].width >= width &&
    sizes[level + 1].height >= height
  )
    level++;
  return level;
}

/** `source` drawn at `size`, in memory like the stage's own canvas; null without a canvas. */
function halvedCopy(source: CanvasImageSource, size: Size): HTMLCanvasElement | null {
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (context === null) return null;
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'medium';
  context.drawImage(source, 0, 0, size.width, size.height);
  return canvas;
}
