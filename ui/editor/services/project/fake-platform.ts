// The platform module as the project and window tests see it: every call reaches the current fake
// backend, which `freshBackend` replaces before each test, and `requestClose` stands for the user
// closing the window. Never part of the page.
import type { CloseRequestedEvent, CommandName } from '../../../platform';
import { FakeBackend } from './fake-backend';

let backend = new FakeBackend();

/** A new fake backend that answers the platform calls from now on. */
export function freshBackend(): FakeBackend {
  backend = new FakeBackend();
  return backend;
}

export const invoke = (command: CommandName, args: Record<string, unknown>) =>
  backend.invoke(command, args);
export const confirm = (text: string) => backend.confirm(text);
export const openDialog = () => backend.openDialog();
export const saveDialog = (options: { defaultPath?: string }) => backend.saveDialog(options);
export const launchFiles = () => backend.invoke('launch_files', {});
export const destroyWindow = async () => {
  await backend.invoke('window_destroy', {});
};
export const listen = () => () => undefined;

type CloseHandler = (event: CloseRequestedEvent) => void | Promise<void>;
const closeHandlers = new Set<CloseHandler>();

export const onCloseRequested = async (handler: CloseHandler) => {
  closeHandlers.add(handler);
  await Promise.resolve();
  return () => void closeHandlers.delete(handler);
};

/** The user asks to close the window; resolves once every close handler has run. */
export async function requestClose(): Promise<void> {
  let prevented = false;
  const event: CloseRequestedEvent = {
    preventDefault: () => (prevented = true),
    get defaultPrevented() {
      return prevented;
    },
  };
  for (const handler of [...closeHandlers]) await handler(event);
}
