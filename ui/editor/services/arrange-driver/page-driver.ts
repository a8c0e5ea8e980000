// The page's one arrange driver.
import { ArrangeDriver } from './driver';
import type { LayoutWorkerPool } from './layout-workers';

const driver = new ArrangeDriver();

/** Starts a new arrangement of the document's photos (a new shuffle unless a seed is given). */
export function rearrange(seed?: number): void {
  driver.rearrange(seed);
}

/** The live layout workers, started on first use; none once they cannot start or have failed. */
export function arrangeWorker(): LayoutWorkerPool | null {
  return driver.arrangeWorker();
}
