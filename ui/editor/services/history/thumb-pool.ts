// Thumbnails are data URLs of tens of kilobytes and most history entries share them: the pool
// keeps one copy of each distinct text, however many entries refer to it.
export class ThumbPool {
  private readonly texts = new Map<string, string>();

  /** The pooled copy of this thumbnail text. */
  intern(thumb: string): string {
    const pooled = this.texts.get(thumb);
    if (pooled !== undefined) return pooled;
    this.texts.set(thumb, thumb);
    return thumb;
  }

  /** Drops every thumbnail that none of the given lists refers to. */
  prune(lists: Iterable<readonly string[]>): void {
    const used = new Set<string>();
    for (const list of lists) for (const thumb of list) used.add(thumb);
    for (const thumb of this.texts.keys()) if (!used.has(thumb)) this.texts.delete(thumb);
  }

  get size(): number {
    return this.texts.size;
  }
}
