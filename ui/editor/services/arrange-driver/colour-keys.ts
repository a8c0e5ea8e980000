// The colour of every thumbnail, read once and remembered for the life of the page, and the
// keys that colour sort gives the document's photos.
import { doc, ui } from '../../document/store';
import { UNREADABLE_COLOUR, dominantColour, keyForColour, type Colour } from './colour';
import { readThumbPixels } from './thumb-pixels';

const READING_LABEL = 'Reading colours';
/** Thumbnails decoded at once while reading. */
const READERS = 8;

/** Thumbnail → dominant colour; photos with identical thumbnails share an entry. */
const colourCache = new Map<string, Colour>();
let reading = false;

/** The thumbnail's dominant colour, read on first request and then remembered. */
export async function thumbColour(thumb: string): Promise<Colour> {
  const cached = colourCache.get(thumb);
  if (cached !== undefined) return cached;
  const pixels = await readThumbPixels(thumb, 64);
  const colour = pixels === null ? UNREADABLE_COLOUR : dominantColour(pixels);
  colourCache.set(thumb, colour);
  return colour;
}

/** The colour-sort key of a thumbnail in the document's mode, from what has been read so far. */
export function colourKey(thumb: string): number {
  return keyForColour(colourCache.get(thumb), doc.colourSort.mode);
}

/**
 * Reads the colours of the photos not read yet, up to eight at a time, with
 * "Reading colours" progress. True if it read any; false when there was
 * nothing to read or another read is under way.
 */
export async function readMissingColours(): Promise<boolean> {
  if (reading) return false;
  const unread = doc.photos.filter((photo) => !colourCache.has(photo.thumb));
  if (unread.length === 0) return false;
  reading = true;
  const total = unread.length;
  ui.progress = { label: READING_LABEL, current: 0, total, detail: '' };
  let cursor = 0;
  let done = 0;
  const reader = async () => {
    while (cursor < unread.length) {
      const photo = unread[cursor++];
      await thumbColour(photo.thumb);
      done++;
      ui.progress = { label: READING_LABEL, current: done, total, detail: photo.name };
    }
  };
  try {
    await Promise.all(Array.from({ length: Math.min(READERS, total) }, reader));
  } finally {
    // An import that took over the progress slot meanwhile keeps it.
    if (ui.progress?.label === READING_LABEL) ui.progress = null;
    reading = false;
  }
  return true;
}
