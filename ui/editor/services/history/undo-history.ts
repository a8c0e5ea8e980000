// The list of recorded document states and the one the document shows. Entries keep the
// document as text without thumbnails (cheap to compare and store) and the thumbnails apart,
// shared through a pool.
import type { CollageDocument } from '../../document/types';
import { snapshotText } from '../../document/snapshot';
import { documentFromEntry, type HistoryEntry } from './history-entry';
import { ThumbPool } from './thumb-pool';

/** The current state included, so at most one fewer steps back. */
export const MAX_HISTORY_ENTRIES = 25;

export class UndoHistory {
  private entries: HistoryEntry[] = [];
  private index = -1;
  private readonly pool = new ThumbPool();

  get canUndo(): boolean {
    return this.index > 0;
  }

  get canRedo(): boolean {
    return this.index < this.entries.length - 1;
  }

  get length(): number {
    return this.entries.length;
  }

  get pooledThumbs(): number {
    return this.pool.size;
  }

  /** Records the document unless it equals the entry shown; drops the redo branch. */
  record(document: CollageDocument): void {
    const json = snapshotText(document);
    if (this.index >= 0 && this.entries[this.index].json === json) return;
    const entry = { json, thumbs: document.photos.map((photo) => this.pool.intern(photo.thumb)) };
    this.entries = this.entries.slice(0, this.index + 1);
    this.entries.push(entry);
    if (this.entries.length > MAX_HISTORY_ENTRIES) {
      this.entries = this.entries.slice(this.entries.length - MAX_HISTORY_ENTRIES);
    }
    this.index = this.entries.length - 1;
    this.prune();
  }

  /** Forgets everything; the document becomes the only entry. */
  reset(document: CollageDocument): void {
    this.entries = [];
    this.index = -1;
    this.record(document);
    this.prune();
  }

  /** The document one step back, or null when there is none. */
  undo(): CollageDocument | null {
    if (!this.canUndo) return null;
    this.index -= 1;
    return documentFromEntry(this.entries[this.index]);
  }

  /** The document one step forward, or null when there is none. */
  redo(): CollageDocument | null {
    if (!this.canRedo) return null;
    this.index += 1;
    return documentFromEntry(this.entries[this.index]);
  }

  private prune(): void {
    this.pool.prune(this.entries.map((entry) => entry.thumbs));
  }
}
