// The eight most recently opened or saved projects, newest first, kept in the web view's storage.
import { project } from '../../document/store';
import type { RecentEntry } from '../../document/types';
import { fileName } from '../../document/file-name';
import { isRecord } from './read-values';

export const RECENT_STORAGE_KEY = 'tavolux.recent-projects';
export const MAX_RECENT = 8;

export function pushRecent(path: string): void {
  const others = project.recent.filter((entry) => entry.path !== path);
  project.recent = [{ path, name: fileName(path) }, ...others].slice(0, MAX_RECENT);
  try {
    localStorage.setItem(RECENT_STORAGE_KEY, JSON.stringify(project.recent));
  } catch {
    // A full or unavailable storage only costs the list at the next start.
  }
}

/** Entries are not checked against the disk, but one the drop-down cannot show is skipped. */
function readEntry(stored: unknown): RecentEntry | null {
  if (!isRecord(stored) || typeof stored.path !== 'string') return null;
  const name = typeof stored.name === 'string' ? stored.name : fileName(stored.path);
  return { path: stored.path, name };
}

function storedList(): unknown {
  try {
    return JSON.parse(localStorage.getItem(RECENT_STORAGE_KEY) ?? '[]');
  } catch {
    return [];
  }
}

export function loadRecent(): void {
  const stored = storedList();
  const entries = Array.isArray(stored) ? stored.slice(0, MAX_RECENT).map(readEntry) : [];
  project.recent = entries.filter((entry): entry is RecentEntry => entry !== null);
}
