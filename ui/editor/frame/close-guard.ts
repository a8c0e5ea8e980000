// Closing the window: the recovery file goes with it, then the window is destroyed.
import { destroyWindow, invoke, onCloseRequested, type CloseRequestedEvent } from '../../platform';
import { showMessages } from './banner';

let closing = false;

async function guardClose(event: CloseRequestedEvent): Promise<void> {
  if (closing) return;
  event.preventDefault();
  closing = true;
  await invoke('clear_autosave').catch(() => undefined);
  try {
    await destroyWindow();
  } catch (error) {
    closing = false;
    showMessages([`Couldn’t close the application: ${String(error)}`]);
  }
}

/** Registers the guard; resolves to its removal, or to nothing when the program refused it. */
export async function registerCloseGuard(): Promise<(() => void) | null> {
  try {
    return await onCloseRequested(guardClose);
  } catch (error) {
    showMessages([`Couldn’t register the close handler: ${String(error)}`]);
    return null;
  }
}
