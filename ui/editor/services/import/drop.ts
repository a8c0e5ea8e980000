// Files and folders dragged onto the window from other programs: the overlay while they hover,
// an import when they land.
import { reactive } from 'vue';
import type { DragDropEvent } from '../../../platform';
import { runImport } from './run-import';
import { importDropped } from './sources';

export const dropOverlay = reactive({ shown: false });

/** Takes a drop before it becomes an import (a project file to open); true when it took it. */
type DropInterceptor = (paths: string[]) => boolean;
const interceptors = new Set<DropInterceptor>();

export function interceptDrop(interceptor: DropInterceptor): () => void {
  interceptors.add(interceptor);
  return () => interceptors.delete(interceptor);
}

export function handleDragDrop(event: DragDropEvent): void {
  switch (event.type) {
    case 'enter':
      dropOverlay.shown = event.paths.length > 0;
      return;
    case 'over':
      return;
    case 'leave':
      dropOverlay.shown = false;
      return;
    case 'drop': {
      dropOverlay.shown = false;
      const { paths } = event;
      if (paths.length === 0) return;
      for (const interceptor of interceptors) if (interceptor(paths)) return;
      void runImport(() => importDropped(paths));
    }
  }
}
