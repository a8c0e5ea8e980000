// One image element per photo showing its thumbnail, kept in line with the photo list. The stage
// draws from these and redraws when one finishes loading.

interface CachedImage {
  image: HTMLImageElement;
  thumb: string;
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
        this.entries.set(id, { image, thumb });
      } else if (entry.thumb !== thumb) {
        entry.thumb = thumb;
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
