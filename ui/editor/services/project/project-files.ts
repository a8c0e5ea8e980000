// Opening and saving project files, with the question that protects unsaved work.
import { confirm, invoke, openDialog, saveDialog } from '../../../platform';
import { doc, project } from '../../document/store';
import { resetHistory } from '../history';
import { errorText } from './error-text';
import { loadProjectText } from './load-project';
import { pushRecent } from './recent';
import { clearRecovery } from './recovery';
import { relinkMissing } from './relink';
import { hasUnsavedChanges, markSaved } from './saved-state';
import { snapshotText } from '../../document/snapshot';
import { inRememberedFolder, PROJECT_DIR_KEY, rememberFolder } from '../dialogs/remembered-folders';
import { projectText } from './project-text';

export const OPEN_FAILED_MESSAGE =
  'Couldn’t open that file, it doesn’t look like a Tavolux (.tvq) project.';

const PROJECT_FILTER = { name: 'Tavolux project', extensions: ['tvq'] };
const DEFAULT_FILE_NAME = 'collage.tvq';
const SAVE_PROJECT_TITLE = 'Save project';

/** True when there is nothing to lose, or the user agrees to go on and {action}. */
export async function confirmDiscard(action: string): Promise<boolean> {
  if (!hasUnsavedChanges()) return true;
  try {
    return await confirm(`You have unsaved changes. Continue and ${action}?`);
  } catch {
    return false;
  }
}

/**
 * Opens the project at `path`. Returns the notice about missing photo files, or the one message
 * for a file that cannot be opened, in which case nothing has changed.
 */
export async function openProjectPath(path: string): Promise<string | null> {
  try {
    const text = await invoke('read_text', { path });
    if (typeof text !== 'string') return OPEN_FAILED_MESSAGE;
    loadProjectText(text);
  } catch {
    return OPEN_FAILED_MESSAGE;
  }
  project.path = path;
  pushRecent(path);
  const notice = await relinkMissing();
  markSaved();
  resetHistory();
  await clearRecovery();
  return notice;
}

/** Opens `path`, or the project the user picks; null also when the dialog was cancelled. */
export async function openProject(path?: string): Promise<string | null> {
  if (path !== undefined) return openProjectPath(path);
  let chosen: string | null;
  try {
    chosen = await openDialog({ filters: [PROJECT_FILTER] });
  } catch (error) {
    return errorText(error);
  }
  return chosen === null ? null : openProjectPath(chosen);
}

/** Open…, Ctrl+O and the recent list: asks first when there are unsaved changes. */
export async function openAnotherProject(path?: string): Promise<string | null> {
  if (!(await confirmDiscard('open another project'))) return null;
  return openProject(path);
}

/** Writes the project to `path`; returns the backend's message when that fails. */
export async function writeProject(path: string): Promise<string | null> {
  const contents = projectText();
  const saved = snapshotText(doc);
  try {
    await invoke('save_text', { path, contents });
  } catch (error) {
    return errorText(error);
  }
  project.path = path;
  pushRecent(path);
  markSaved(saved);
  await clearRecovery();
  return null;
}

/** Save, or with `saveAs` (or without a path yet) Save as…; null also when cancelled. */
export async function saveProject(saveAs: boolean): Promise<string | null> {
  if (project.path !== null && !saveAs) return writeProject(project.path);
  let chosen: string | null;
  try {
    chosen = await saveDialog({
      title: SAVE_PROJECT_TITLE,
      filters: [PROJECT_FILTER],
      defaultPath: project.path ?? inRememberedFolder(PROJECT_DIR_KEY, DEFAULT_FILE_NAME),
    });
  } catch (error) {
    return errorText(error);
  }
  if (chosen === null) return null;
  rememberFolder(PROJECT_DIR_KEY, chosen);
  return writeProject(chosen);
}

/** A drop of exactly one project file opens it rather than importing it. */
export function droppedProjectPath(paths: readonly string[]): string | null {
  if (paths.length !== 1) return null;
  const [path] = paths;
  return path.toLowerCase().endsWith('.tvq') ? path : null;
}

/** Opens a dropped project file, after asking when there are unsaved changes. */
export async function openDroppedProject(path: string): Promise<string | null> {
  if (!(await confirmDiscard('open the dropped project'))) return null;
  return openProjectPath(path);
}
