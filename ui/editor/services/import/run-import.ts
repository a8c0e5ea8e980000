// The guard round the toolbar's and the drop's imports: one at a time, messages to the banner.
import { reactive } from 'vue';
import { errorMessage, showMessages } from '../../document/banner';

/** True while an import from the toolbar or a drop runs; the import buttons read it. */
export const importState = reactive({ running: false });

/** Runs `task` unless an import is already running, in which case the request is dropped. */
export async function runImport(task: () => Promise<string[]>): Promise<void> {
  if (importState.running) return;
  importState.running = true;
  try {
    showMessages(await task());
  } catch (error) {
    showMessages([errorMessage(error)]);
  } finally {
    importState.running = false;
  }
}
