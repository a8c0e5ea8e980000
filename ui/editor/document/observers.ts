// Work that waits for the document to go quiet: the unsaved flag, the undo snapshot and the
// recovery file. One deep watch on the document restarts all three waits on every change (photos
// and thumbnails included; the page-local `ui` and `project` are not watched), so a burst of edits
// such as a dragged slider counts as one change. Other modules register their hooks here.
import { watch } from 'vue';
import { doc } from './store';

export type QuietObserver = 'unsaved' | 'snapshot' | 'recovery';

/** How long each observer waits after the last change of the document. */
export const QUIET_DELAYS_MS: Readonly<Record<QuietObserver, number>> = {
  unsaved: 150,
  snapshot: 500,
  recovery: 2000,
};

type Hook = () => void;

const OBSERVERS = Object.keys(QUIET_DELAYS_MS) as QuietObserver[];
const hooks = new Map<QuietObserver, Set<Hook>>(OBSERVERS.map((name) => [name, new Set()]));
const timers = new Map<QuietObserver, ReturnType<typeof setTimeout>>();

/** Runs `hook` once the document has been quiet for the observer's delay. Returns the removal. */
export function onDocumentQuiet(observer: QuietObserver, hook: Hook): () => void {
  const set = hooks.get(observer);
  set?.add(hook);
  return () => set?.delete(hook);
}

function runHooks(observer: QuietObserver): void {
  timers.delete(observer);
  for (const hook of [...(hooks.get(observer) ?? [])]) {
    try {
      hook();
    } catch (error) {
      // One broken hook must not keep the others (the recovery file, say) from running.
      queueMicrotask(() => {
        throw error;
      });
    }
  }
}

function restartWaits(): void {
  for (const observer of OBSERVERS) {
    clearTimeout(timers.get(observer));
    timers.set(
      observer,
      setTimeout(() => runHooks(observer), QUIET_DELAYS_MS[observer]),
    );
  }
}

function cancelWaits(): void {
  for (const timer of timers.values()) clearTimeout(timer);
  timers.clear();
}

/**
 * Starts following the document. Returns the stop, which also cancels the pending waits (the
 * page is going away; nothing should be written after it).
 */
export function observeDocument(): () => void {
  const stopWatching = watch(doc, restartWaits, { deep: true });
  return () => {
    stopWatching();
    cancelWaits();
  };
}
