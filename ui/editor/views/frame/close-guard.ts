// Closing the window: the recovery file goes with it, then the window is destroyed.
import {
  confirm,
  destroyWindow,
  invoke,
  onCloseRequested,
  type CloseRequestedEvent,
} from '../../../platform';
import { hasUnsavedChanges, recoveryOfferPending } from '../../services/project';
import { showMessages } from '../../document/banner';

let closing = false;
let registered = false;

/** Whether the guard is in place, so a close request reaches the page rather than the window. */
export function closeGuardRegistered(): boolean {
  return registered;
}

/** Unsaved work is at stake; a dialog that cannot be shown keeps the window open. */
async function userAgreesToClose(): Promise<boolean> {
  try {
    return await confirm('You have unsaved changes. Close Tavolux anyway?');
  } catch {
    return false;
  }
}

async function guardClose(event: CloseRequestedEvent): Promise<void> {
  if (closing) return;
  event.preventDefault();
  if (hasUnsavedChanges() && !(await userAgreesToClose())) return;
  closing = true;
  // Work of an earlier session that the start has not offered back yet stays for the next start.
  if (!recoveryOfferPending()) await invoke('clear_autosave').catch(() => undefined);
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
    const remove = await onCloseRequested(guardClose);
    registered = true;
    return () => {
      registered = false;
      remove();
    };
  } catch (error) {
    showMessages([`Couldn’t register the close handler: ${String(error)}`]);
    return null;
  }
}
