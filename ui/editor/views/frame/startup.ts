// What the frame starts once it is mounted, and stops when it is torn down.
import { watchEffect } from 'vue';
import { getVersion, onDragDropEvent } from '../../../platform';
import { ui } from '../../document/store';
import { version } from '../../document/version';
import { handleDragDrop } from '../../services/import/drop';
import { startProject } from '../../services/project/startup';
import { wireDocumentEffects } from '../../services/wiring/document-effects';
import { listenWindowKeys } from '../shortcuts/window-keys';
import { registerCloseGuard } from './close-guard';
import { suppressContextMenu } from './context-menu';

/** The window's title (task bar, window switcher) follows the page's, which marks unsaved work. */
function markUnsavedInTitle(): () => void {
  const title = document.title;
  return watchEffect(() => (document.title = ui.unsaved ? `${title} •` : title));
}

/** Starts the frame's services; returns the function that stops them all. */
export function startFrame(): () => void {
  const cleanups: (() => void)[] = [
    markUnsavedInTitle(),
    wireDocumentEffects(),
    suppressContextMenu(window),
    startProject(),
    listenWindowKeys(),
  ];
  let stopped = false;
  const keep = (cleanup: (() => void) | null) => {
    if (!cleanup) return;
    if (stopped) cleanup();
    else cleanups.push(cleanup);
  };

  getVersion().then(
    (text) => (version.value = text),
    () => undefined,
  );
  try {
    keep(onDragDropEvent(handleDragDrop));
  } catch {
    // Without drops the rest of the editor still works.
  }
  void registerCloseGuard().then(keep);

  return () => {
    stopped = true;
    cleanups.splice(0).forEach((cleanup) => cleanup());
  };
}
