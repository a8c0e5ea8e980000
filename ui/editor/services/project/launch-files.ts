// Project files the program is asked to open from outside: the file it was started with (a
// double-click in the file manager), and files from a later start while this window runs.
import { launchFiles, listen } from '../../../platform';
import { showMessages } from '../../document/banner';
import { openAnotherProject } from './project-files';

/** Opens the first of `paths` as Open… would, asking first when there are unsaved changes. */
export async function openRequestedFiles(paths: readonly string[]): Promise<void> {
  const [path] = paths;
  if (path === undefined) return;
  const message = await openAnotherProject(path);
  showMessages(message === null ? [] : [message]);
}

/** Opens the file the program was started with; without the program there is none. */
export async function openLaunchFiles(): Promise<void> {
  let paths: string[];
  try {
    paths = await launchFiles();
  } catch {
    return;
  }
  await openRequestedFiles(paths);
}

/** Opens what later starts of the program hand over; returns the function that stops. */
export function followOpenRequests(): () => void {
  return listen('open-files', (paths) => void openRequestedFiles(paths));
}
