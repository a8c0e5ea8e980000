// The centrepiece of a project file: a photo of the project, a box completed from the defaults of
// a new box, or, in older files, the photo named by `centerpieceId`.
import { defaultBox, defaultBoxText } from '../../document/defaults';
import type {
  BoxCenterpiece,
  BoxText,
  Centerpiece,
  FontFamily,
  TextAlign,
} from '../../document/types';
import {
  booleanOr,
  clampedOr,
  hexColourOr,
  isRecord,
  oneOf,
  stringOr,
  type StoredRecord,
} from './read-values';

const FONTS: readonly FontFamily[] = ['sans-serif', 'serif', 'monospace', 'cursive'];
const ALIGNS: readonly TextAlign[] = ['left', 'center', 'right'];

// The limits of the box controls; a value outside them cannot be edited back into range.
function readText(stored: StoredRecord): BoxText {
  const fallback = defaultBoxText();
  return {
    content: stringOr(stored.content, fallback.content),
    size: clampedOr(stored.size, 0.04, 0.4, fallback.size),
    color: hexColourOr(stored.color, fallback.color),
    font: oneOf(stored.font, FONTS, fallback.font),
    bold: booleanOr(stored.bold, fallback.bold),
    italic: booleanOr(stored.italic, fallback.italic),
    align: oneOf(stored.align, ALIGNS, fallback.align),
  };
}

function readBox(stored: StoredRecord): BoxCenterpiece {
  const fallback = defaultBox();
  return {
    kind: 'box',
    aspect: clampedOr(stored.aspect, 0.5, 3, fallback.aspect),
    bg: stored.bg === 'transparent' ? 'transparent' : hexColourOr(stored.bg, fallback.bg),
    radius: clampedOr(stored.radius, 0, 0.5, fallback.radius),
    borderWidth: clampedOr(stored.borderWidth, 0, 0.08, fallback.borderWidth),
    borderColor: hexColourOr(stored.borderColor, fallback.borderColor),
    padding: clampedOr(stored.padding, 0.02, 0.25, fallback.padding),
    // A stored text is taken whole, never merged into another box's text.
    text: isRecord(stored.text) ? readText(stored.text) : null,
  };
}

/**
 * The document's centrepiece from a stored project. A photo centrepiece must name one of the
 * project's photos; anything else unreadable means no centrepiece.
 */
export function readCenterpiece(
  project: StoredRecord,
  photoIds: ReadonlySet<string>,
): Centerpiece | null {
  const stored = project.centerpiece;
  if (isRecord(stored)) {
    if (stored.kind === 'box') return readBox(stored);
    if (stored.kind === 'photo' && typeof stored.id === 'string' && photoIds.has(stored.id)) {
      return { kind: 'photo', id: stored.id };
    }
    return null;
  }
  const oldId = project.centerpieceId;
  if (typeof oldId === 'string' && photoIds.has(oldId)) return { kind: 'photo', id: oldId };
  return null;
}
