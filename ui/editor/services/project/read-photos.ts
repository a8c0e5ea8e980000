// The photo list of a project file. Photos come back with every stored field, but a damaged
// record must not reach the stage or the export: fields of the wrong type take their defaults,
// and a photo without a usable pixel size, which nothing can frame, is left out.
import { MAX_ZOOM, type FaceBox } from '../../../arrange';
import type { DocPhoto, FitMode, Rotation } from '../../document/types';
import { booleanOr, clampedOr, isRecord, oneOf, stringOr, type StoredRecord } from './read-values';
import { fileName } from '../../document/file-name';

const FITS: readonly FitMode[] = ['smart', 'contain', 'cover'];
const ROTATIONS: readonly Rotation[] = [0, 90, 180, 270];
const MIN_ZOOM = 0.3;

function isPositive(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0;
}

function readFace(stored: unknown): FaceBox | null {
  if (!isRecord(stored)) return null;
  const { x, y, w, h } = stored;
  const finite = [x, y, w, h].every((v) => typeof v === 'number' && Number.isFinite(v));
  if (!finite || !isPositive(w) || !isPositive(h)) return null;
  return { x: x as number, y: y as number, w, h };
}

function readFaces(stored: unknown): FaceBox[] {
  if (!Array.isArray(stored)) return [];
  return stored.map(readFace).filter((face): face is FaceBox => face !== null);
}

function readPhoto(stored: StoredRecord, id: string): DocPhoto {
  const path = stringOr(stored.path, '');
  const photo: DocPhoto = {
    path,
    name: stringOr(stored.name, fileName(path)),
    width: stored.width as number,
    height: stored.height as number,
    thumb: stringOr(stored.thumb, ''),
    faces: readFaces(stored.faces),
    id,
    focusX: clampedOr(stored.focusX, 0, 1, 0.5),
    focusY: clampedOr(stored.focusY, 0, 1, 0.5),
    // Framing reads a zoom of 0 as none at all, so only a positive one is brought into range.
    zoom: isPositive(stored.zoom) ? clampedOr(stored.zoom, MIN_ZOOM, MAX_ZOOM, 1) : 1,
    manual: booleanOr(stored.manual, false),
  };
  const fit = oneOf<FitMode | undefined>(stored.fit, FITS, undefined);
  if (fit !== undefined) photo.fit = fit;
  const rotation = oneOf<Rotation | undefined>(stored.rotation, ROTATIONS, undefined);
  if (rotation !== undefined) photo.rotation = rotation;
  return photo;
}

/** The usable photos of a stored list, in order; ids are kept unless missing or repeated. */
export function readPhotos(stored: readonly unknown[]): DocPhoto[] {
  const photos: DocPhoto[] = [];
  const ids = new Set<string>();
  for (const entry of stored) {
    if (!isRecord(entry) || !isPositive(entry.width) || !isPositive(entry.height)) continue;
    const storedId = entry.id;
    const id =
      typeof storedId === 'string' && storedId !== '' && !ids.has(storedId)
        ? storedId
        : crypto.randomUUID();
    ids.add(id);
    photos.push(readPhoto(entry, id));
  }
  return photos;
}
