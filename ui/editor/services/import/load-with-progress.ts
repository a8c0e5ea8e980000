// Loads photos through the backend while the progress bar follows its per-file events.
import { invoke, listen, type LoadOutcome, type Progress } from '../../../platform';
import { ui } from '../../document/store';

const LABEL = 'Detecting faces';

function showProgress(current: number, total: number, detail: string): void {
  ui.progress = { label: LABEL, current, total, detail };
}

/**
 * Calls `load_images` with the progress bar showing "Detecting faces". Events may arrive out of
 * order; the bar shows the last one received. The bar is cleared however the call ends.
 */
export async function loadWithProgress(paths: string[]): Promise<LoadOutcome> {
  showProgress(0, paths.length, '');
  // Subscribed before the command goes out, so the first file's event cannot be missed.
  const unlisten = listen('import-progress', (event: Progress) =>
    showProgress(event.current, event.total, event.name),
  );
  try {
    return await invoke('load_images', { paths });
  } finally {
    unlisten();
    ui.progress = null;
  }
}
