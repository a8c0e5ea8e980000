// The recovery file: the unsaved project, written while the user works and offered back at the
// next start when the program ended without a normal close.
import { confirm, invoke } from '../../../platform';
import { project } from '../../document/store';
import { resetHistory } from '../history';
import { loadProjectText } from './load-project';
import { projectText } from './project-text';
import { NotAProjectError } from './read-project';
import { isRecord } from './read-values';
import { hasUnsavedChanges } from './saved-state';

/** The recovery file's content: the project text is stored as a string inside the record. */
export interface RecoveryRecord {
  savedAt: string;
  path: string | null;
  project: string;
}

export function recoveryText(now: Date = new Date()): string {
  const record: RecoveryRecord = {
    savedAt: now.toISOString(),
    path: project.path,
    project: projectText(),
  };
  return JSON.stringify(record);
}

/** Writes the recovery file while there are unsaved changes; failures cost only the safety net. */
export async function writeRecovery(): Promise<void> {
  if (!hasUnsavedChanges()) return;
  await invoke('write_autosave', { contents: recoveryText() }).catch(() => undefined);
}

/** Deletes the recovery file once the work is safe or the user let it go; failures are ignored. */
export async function clearRecovery(): Promise<void> {
  await invoke('clear_autosave', {}).catch(() => undefined);
}

/** When the work was written, in the user's own date and time format. */
export function recoveryTime(savedAt: unknown): string {
  const time = typeof savedAt === 'string' ? new Date(savedAt) : null;
  if (time === null || Number.isNaN(time.getTime())) return 'an earlier session';
  return time.toLocaleString();
}

function parseRecord(text: string): Record<string, unknown> | null {
  try {
    const record: unknown = JSON.parse(text);
    return isRecord(record) ? record : null;
  } catch {
    return null;
  }
}

// Until the start's offer is settled, the recovery file may hold an earlier session's work that
// the user has not been asked about yet.
let offerPending = false;

/** Whether the offer made at the page's start is still unsettled. */
export function recoveryOfferPending(): boolean {
  return offerPending;
}

/** The start's offer, made once `ready` resolves; pending from this call until it is settled. */
export async function offerRecoveryAfter(ready: Promise<void>): Promise<boolean> {
  offerPending = true;
  try {
    await ready;
    return await offerRecovery();
  } finally {
    offerPending = false;
  }
}

/**
 * Offers the work of an earlier session that did not close normally. The restored document stays
 * unsaved (it is not on disk), so the recovery file is kept up to date until it is saved.
 * Returns whether the work came back.
 */
export async function offerRecovery(): Promise<boolean> {
  let text: string | null;
  try {
    text = await invoke('read_autosave', {});
  } catch {
    return false;
  }
  if (typeof text !== 'string' || text === '') return false;
  const record = parseRecord(text);
  if (record === null) {
    await clearRecovery();
    return false;
  }
  const stored = record.project;
  if (typeof stored !== 'string' || stored === '') return false;

  let accepted: boolean;
  try {
    accepted = await confirm(`Recover unsaved work from ${recoveryTime(record.savedAt)}?`);
  } catch {
    return false;
  }
  if (!accepted) {
    await clearRecovery();
    return false;
  }
  try {
    loadProjectText(stored);
  } catch (error) {
    // Only a file that holds no project is given up; when the page itself failed, the work stays
    // on disk for the next start.
    if (error instanceof NotAProjectError) await clearRecovery();
    return false;
  }
  project.path = typeof record.path === 'string' ? record.path : null;
  resetHistory();
  return true;
}
