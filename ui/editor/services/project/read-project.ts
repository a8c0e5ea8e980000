// Reading a project file's text into a document. A file counts as a project when it is a JSON
// object with a `version` and a `photos` list; past that, every damaged or missing part opens
// with a sensible value (the editor's current page and style, the defaults of a new record)
// rather than leaving the editor with a record it cannot draw.
import type {
  CollageDocument,
  ColourSortSettings,
  LengthUnit,
  FitMode,
  PageSettings,
  StyleSettings,
} from '../../document/types';
import { MAX_BLEED_MM } from '../../document/page-geometry';
import { readCenterpiece } from './read-centrepiece';
import { readLayout } from './read-layout';
import { readPhotos } from './read-photos';
import {
  clampedOr,
  finiteOr,
  hexColourOr,
  isRecord,
  oneOf,
  type StoredRecord,
} from './read-values';

export class NotAProjectError extends Error {
  constructor() {
    super('not a Tavolux project file');
    this.name = 'NotAProjectError';
  }
}

const UNITS: readonly LengthUnit[] = ['mm', 'in', 'px'];
const FITS: readonly FitMode[] = ['smart', 'contain', 'cover'];
const DEFAULT_EXPORT_QUALITY = 92;

/** Fields the file lacks keep the editor's values, except the quality, which starts afresh. */
function readPage(stored: unknown, current: PageSettings): PageSettings {
  const page: StoredRecord = isRecord(stored) ? stored : {};
  const quality = clampedOr(page.exportQuality, 50, 100, DEFAULT_EXPORT_QUALITY);
  return {
    unit: oneOf(page.unit, UNITS, current.unit),
    width: finiteOr(page.width, current.width),
    height: finiteOr(page.height, current.height),
    dpi: finiteOr(page.dpi, current.dpi),
    exportQuality: Math.round(quality),
    ...readPrintShop(page),
  };
}

/** Optional: a file without them, or with a value out of range, has no bleed and no marks. */
function readPrintShop(page: StoredRecord): Pick<PageSettings, 'bleedMm' | 'cropMarks'> {
  const bleedMm = page.bleedMm;
  const validBleed =
    typeof bleedMm === 'number' && bleedMm >= 0 && bleedMm <= MAX_BLEED_MM ? { bleedMm } : {};
  return typeof page.cropMarks === 'boolean'
    ? { ...validBleed, cropMarks: page.cropMarks }
    : validBleed;
}

function readStyle(stored: unknown, current: StyleSettings): StyleSettings {
  const style: StoredRecord = isRecord(stored) ? stored : {};
  return {
    spacingMm: clampedOr(style.spacingMm, 0, Infinity, current.spacingMm),
    marginMm: clampedOr(style.marginMm, 0, Infinity, current.marginMm),
    background: hexColourOr(style.background, current.background),
    fit: oneOf(style.fit, FITS, current.fit),
    centerScale: clampedOr(style.centerScale, 0.2, 0.65, current.centerScale),
  };
}

/** Anything but the exact alternative words reads as the default. */
function readColourSort(stored: unknown): ColourSortSettings {
  const sort: StoredRecord = isRecord(stored) ? stored : {};
  return {
    enabled: sort.enabled === true,
    axis: sort.axis === 'vertical' ? 'vertical' : 'horizontal',
    mode: sort.mode === 'hue' ? 'hue' : 'luminance',
  };
}

function parse(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new NotAProjectError();
  }
}

/**
 * The document a project text describes, made against the editor's current document (whose page
 * and style fill the gaps). Throws NotAProjectError when the text is not a project at all.
 */
export function readProject(text: string, current: CollageDocument): CollageDocument {
  const stored = parse(text);
  if (!isRecord(stored) || stored.version === undefined || stored.version === null) {
    throw new NotAProjectError();
  }
  if (!Array.isArray(stored.photos)) throw new NotAProjectError();

  const photos = readPhotos(stored.photos);
  const photoIds = new Set(photos.map((photo) => photo.id));
  return {
    photos,
    page: readPage(stored.page, current.page),
    style: readStyle(stored.style, current.style),
    centerpiece: readCenterpiece(stored, photoIds),
    layout: readLayout(stored.layout, photoIds),
    colourSort: readColourSort(stored.colourSort),
  };
}
