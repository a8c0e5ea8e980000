// What the frame starts once it is mounted, and stops when it is torn down.
import { ref } from 'vue';
import { getVersion, onDragDropEvent } from '../../../platform';
import { observeDocument } from '../../document/observers';
import { handleDragDrop } from '../../services/import/drop';
import { startProject } from '../../services/project/startup';
import { listenWindowKeys } from '../shortcuts/window-keys';
import { registerCloseGuard } from './close-guard';
import { suppressContextMenu } from './context-menu';

/** The program's version, once the shell has told it. */
export const version = ref<string | null>(null);

/** Starts the frame's services; returns the function that stops them all. */
export function startFrame(): () => void {
  const cleanups: (() => void)[] = [
    observeDocument(),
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
