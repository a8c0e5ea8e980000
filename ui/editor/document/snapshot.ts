// The document as text without its thumbnails: what "has anything changed" compares and what the
// undo history stores. Thumbnails are large and never change on their own in a way worth saving.
import type { CollageDocument } from './types';
import { orderedPhotoWithoutThumb, orderedSettings } from './ordered-records';

export function snapshotText(document: CollageDocument): string {
  return JSON.stringify({
    photos: document.photos.map(orderedPhotoWithoutThumb),
    ...orderedSettings(document),
  });
}
