// The one routine every import ends in: skip what is already there, load the rest, append it.
import type { PhotoMeta } from '../../../platform';
import { requestArrangement } from '../../document/arrange-requests';
import { docPhotoFrom } from '../../document/defaults';
import { doc } from '../../document/store';
import { loadWithProgress } from './load-with-progress';

/**
 * The input paths, in order, without repeats (the first one kept) and without paths already in
 * the project. Paths are compared as exact strings.
 */
export function freshPaths(paths: readonly string[], present: ReadonlySet<string>): string[] {
  const seen = new Set(present);
  const fresh: string[] = [];
  for (const path of paths) {
    if (seen.has(path)) continue;
    seen.add(path);
    fresh.push(path);
  }
  return fresh;
}

export function skippedNotice(skipped: number): string | null {
  if (skipped <= 0) return null;
  const photos = skipped === 1 ? 'photo' : 'photos';
  return `Skipped ${skipped} ${photos} already in the project.`;
}

/** A photo the backend could read only in part is added all the same, but the user is told. */
function damagedNotices(loaded: readonly PhotoMeta[]): string[] {
  return loaded
    .filter((meta) => meta.damaged === true)
    .map((meta) => `${meta.name} is damaged: only part of it could be read.`);
}

/**
 * Adds the photos at `paths` to the document and asks for a new arrangement. Returns the
 * backend's load errors, then a notice per damaged photo, then the notice of skipped duplicates.
 */
export async function addPaths(paths: readonly string[]): Promise<string[]> {
  const fresh = freshPaths(paths, new Set(doc.photos.map((photo) => photo.path)));
  const notice = skippedNotice(paths.length - fresh.length);
  const notices = notice ? [notice] : [];
  if (fresh.length === 0) return notices;

  const outcome = await loadWithProgress(fresh);
  if (outcome.loaded.length > 0) {
    // One push for the whole batch: one change for the watchers, not one per photo.
    doc.photos.push(...outcome.loaded.map((meta) => docPhotoFrom(meta)));
    requestArrangement();
  }
  return [...outcome.errors, ...damagedNotices(outcome.loaded), ...notices];
}
