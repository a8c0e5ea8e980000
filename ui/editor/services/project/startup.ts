// The project's part of the page's start: the recent list, the offer of unsaved work from an
// earlier session, the file the program was started with, and the drops and open requests that
// follow.
import { interceptDrop } from '../import/drop';
import { showMessages } from '../../document/banner';
import { resetHistory } from '../history';
import { followOpenRequests, openLaunchFiles } from './launch-files';
import { droppedProjectPath, openDroppedProject } from './project-files';
import { loadRecent } from './recent';
import { offerRecoveryAfter } from './recovery';

/** A drop of one project file opens it, even while an import runs. */
function openProjectDrop(paths: string[]): boolean {
  const path = droppedProjectPath(paths);
  if (path === null) return false;
  void openDroppedProject(path).then((message) => showMessages(message === null ? [] : [message]));
  return true;
}

/**
 * Resolves once the window has shown its first frame (or after half a second at most): a native
 * question over a page that has not painted yet can leave the web view without frames until the
 * pointer crosses it.
 */
function afterFirstFrame(): Promise<void> {
  return new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve, 0));
    setTimeout(resolve, 500);
  });
}

/** Starts the project services; returns the function that stops them. */
export function startProject(): () => void {
  loadRecent();
  // Undo never reaches back beyond the document the page started with.
  resetHistory();
  const cleanups = [interceptDrop(openProjectDrop), followOpenRequests()];
  // The file the program was started with opens after the recovery offer, so that recovered work
  // is asked about before it is replaced.
  void offerRecoveryAfter(afterFirstFrame()).then(openLaunchFiles, openLaunchFiles);
  return () => cleanups.forEach((cleanup) => cleanup());
}
