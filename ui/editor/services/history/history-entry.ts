// One recorded state and how it becomes a document again.
import type { CollageDocument, DocPhoto } from '../../document/types';
import type { PhotoWithoutThumb } from '../../document/ordered-records';

export interface HistoryEntry {
  /** The document's snapshot text: every part, photos without their thumbnails. */
  json: string;
  /** The photos' thumbnails, in photo order. */
  thumbs: string[];
}

interface RecordedDocument extends Omit<CollageDocument, 'photos'> {
  photos: PhotoWithoutThumb[];
}

/**
 * A fresh document for an entry, every part replaced, the thumbnails given back by position.
 * Entries hold only snapshots this page wrote, so every part is complete.
 */
export function documentFromEntry(entry: HistoryEntry): CollageDocument {
  const stored = JSON.parse(entry.json) as RecordedDocument;
  return {
    ...stored,
    photos: stored.photos.map((photo, i): DocPhoto => ({ ...photo, thumb: entry.thumbs[i] ?? '' })),
  };
}
