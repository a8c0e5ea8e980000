// The text of a project file: the whole document, thumbnails included, so that a project whose
// photo files have moved still shows every photo.
import { doc } from '../../document/store';
import type { CollageDocument } from '../../document/types';
import { orderedPhoto, orderedSettings } from '../../document/ordered-records';

export const PROJECT_VERSION = 2;

export function projectText(document: CollageDocument = doc): string {
  return JSON.stringify({
    version: PROJECT_VERSION,
    photos: document.photos.map(orderedPhoto),
    ...orderedSettings(document),
  });
}
