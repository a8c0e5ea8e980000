// The platform module as the project tests see it: every call reaches the current fake backend,
// which `freshBackend` replaces before each test. Never part of the page.
import type { CommandName } from '../../../platform';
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
