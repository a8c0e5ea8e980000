// The page's only way to the native program: backend commands, events, dialogs and the window.
//
// Commands, the window's own services (dialogs, version, theme, closing) among them, travel as JSON
// text through the web view's message handler "tavolux"; the reply is JSON text too, so numbers and
// key order arrive exactly as the program wrote them. Commands that answer with raw bytes cannot use
// that channel and are posted to the program's own URL scheme instead. Events arrive in batches
// through `window.__tavoluxReceive`, which the program calls.

import {
  COMMAND_TABLE,
  type CommandArgs,
  type CommandName,
  type CommandResult,
  type DialogButtons,
  type EventName,
  type Events,
  type MessageKind,
  type OpenDialogOptions,
  type SaveDialogOptions,
  type SystemTheme,
} from './contract';

/** Where byte-replying commands are posted, on the page's own origin. */
export const COMMAND_URL_PREFIX = '/__command/';

interface MessageHandler {
  postMessage(message: string): Promise<unknown>;
}

interface NativeEvent {
  event: string;
  payload: unknown;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
    __tavoluxReceive?: (batch: NativeEvent[]) => void;
    /** Set by the test build of the program before the page loads. */
    __tavoluxAutomation?: boolean;
    /** The bridge itself, for WebDriver scripts in the test build. */
    tavolux?: typeof bridge;
  }
}

/** The plain message of a failed call: the backend's string, whatever wrapped it on the way. */
function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

async function post(message: object): Promise<unknown> {
  const handler = window.webkit?.messageHandlers?.tavolux;
  if (!handler) throw 'the native program is not available';
  let replyText: unknown;
  try {
    replyText = await handler.postMessage(JSON.stringify(message));
  } catch (error) {
    throw messageOf(error);
  }
  return typeof replyText === 'string' ? JSON.parse(replyText) : null;
}

async function postForBytes(command: string, args: object): Promise<unknown> {
  let response: Response;
  try {
    response = await fetch(COMMAND_URL_PREFIX + encodeURIComponent(command), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
    });
  } catch (error) {
    throw messageOf(error);
  }
  if (!response.ok) throw await response.text();
  if (response.headers.get('Content-Type')?.startsWith('application/json')) {
    return JSON.parse(await response.text());
  }
  return new Uint8Array(await response.arrayBuffer());
}

/**
 * Scripts outside the type checker (the test build's WebDriver scripts) may name any command; one
 * the table lacks goes to the program like any other, which answers with its own rejection.
 */
function repliesWithBytes(command: string): boolean {
  return (
    Object.hasOwn(COMMAND_TABLE, command) && COMMAND_TABLE[command as CommandName].reply === 'bytes'
  );
}

/** Commands without arguments may be called without an argument object. */
type ArgsParameter<C extends CommandName> = keyof CommandArgs<C> extends never
  ? [args?: CommandArgs<C>]
  : [args: CommandArgs<C>];

/**
 * Calls a backend command. Resolves to its JSON result (null for commands without one), or to a
 * Uint8Array for commands that reply with bytes (`preview_collage`: a PNG file). Rejects with the
 * backend's plain message string (`BackendError`).
 */
export function invoke<C extends CommandName>(
  command: C,
  ...[args = {}]: ArgsParameter<C>
): Promise<CommandResult<C>> {
  const reply = repliesWithBytes(command) ? postForBytes(command, args) : post({ command, args });
  return reply as Promise<CommandResult<C>>;
}

// ---- Events -------------------------------------------------------------------------------------

type Handler = (payload: never) => void;
const listeners = new Map<string, Set<Handler>>();

/** Subscribes to a named event; returns the function that unsubscribes. */
export function listen<E extends EventName>(
  event: E,
  handler: (payload: Events[E]) => void,
): () => void {
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  const entry = handler as Handler;
  set.add(entry);
  return () => {
    set.delete(entry);
  };
}

function deliver(batch: NativeEvent[]): void {
  for (const { event, payload } of batch) {
    // A copy, so a handler that unsubscribes does not disturb this delivery.
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try {
        handler(payload as never);
      } catch (error) {
        // One failing listener must not keep the event from the others; the page still sees it.
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }
}

window.__tavoluxReceive = deliver;

// ---- Dialogs ------------------------------------------------------------------------------------

export interface MessageOptions {
  /** Defaults to "Tavolux". */
  title?: string;
  kind?: MessageKind;
}

/** Native open dialog. Resolves to null when cancelled. */
export function openDialog(
  options: OpenDialogOptions & { multiple: true },
): Promise<string[] | null>;
export function openDialog(
  options?: OpenDialogOptions & { multiple?: false },
): Promise<string | null>;
export function openDialog(options?: OpenDialogOptions): Promise<string[] | string | null>;
export async function openDialog(
  options: OpenDialogOptions = {},
): Promise<string[] | string | null> {
  const paths = await invoke('dialog_open', options);
  if (paths === null || options.multiple) return paths;
  return paths[0] ?? null;
}

/** Native save dialog. Resolves to the chosen path, or null when cancelled. */
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke('dialog_save', options);
}

function messageDialog(
  text: string,
  buttons: DialogButtons,
  options: MessageOptions,
): Promise<boolean> {
  return invoke('dialog_message', {
    text,
    buttons,
    title: options.title ?? 'Tavolux',
    kind: options.kind ?? 'info',
  });
}

/** Native notice with an OK button. */
export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  await messageDialog(text, 'ok', options);
}

/** Native Yes/No question; true for Yes. */
export function ask(text: string, options: MessageOptions = {}): Promise<boolean> {
  return messageDialog(text, 'yesNo', options);
}

/** Native OK/Cancel question; true for OK. */
export function confirm(text: string, options: MessageOptions = {}): Promise<boolean> {
  return messageDialog(text, 'okCancel', options);
}

// ---- Application and window ---------------------------------------------------------------------

/** The program’s version as the build states it, major.minor.patch. */
export function getVersion(): Promise<string> {
  return invoke('app_version');
}

/**
 * The files the program was started with (a project double-clicked in the file manager). Asked
 * once the page has started up; from then on a later start's files arrive as `open-files`.
 */
export function launchFiles(): Promise<string[]> {
  return invoke('launch_files');
}

/** Opens an http, https, mailto or tel address with the desktop's default handler. */
export async function openUrl(url: string): Promise<void> {
  await invoke('open_url', { url });
}

/**
 * Shows a file (one the program has just written) selected in the desktop's file manager, or opens
 * its folder when no file manager answers.
 */
export async function showInFolder(path: string): Promise<void> {
  await invoke('show_in_folder', { path });
}

/** Closes the window, which ends the program. */
export async function destroyWindow(): Promise<void> {
  await invoke('window_destroy');
}

export interface CloseRequestedEvent {
  /** Keeps the window open; the handler may destroy it later with `destroyWindow`. */
  preventDefault(): void;
  readonly defaultPrevented: boolean;
}

type CloseHandler = (event: CloseRequestedEvent) => void | Promise<void>;
const closeHandlers = new Set<CloseHandler>();

async function answerCloseRequest(): Promise<void> {
  let prevented = false;
  const event: CloseRequestedEvent = {
    preventDefault: () => {
      prevented = true;
    },
    get defaultPrevented() {
      return prevented;
    },
  };
  for (const handler of [...closeHandlers]) {
    try {
      await handler(event);
    } catch (error) {
      queueMicrotask(() => {
        throw error;
      });
    }
  }
  await invoke('close_answer', { close: !prevented });
}

listen('close-requested', () => {
  void answerCloseRequest();
});

/**
 * Asks to hear about the user closing the window. While at least one handler is registered the
 * program holds every close request until the handlers have run; the window closes unless one of
 * them called `preventDefault()`. Rejects when the program refuses the guard.
 */
export async function onCloseRequested(handler: CloseHandler): Promise<() => void> {
  closeHandlers.add(handler);
  if (closeHandlers.size === 1) {
    try {
      await invoke('close_guard', { enabled: true });
    } catch (error) {
      closeHandlers.delete(handler);
      throw error;
    }
  }
  return () => {
    if (closeHandlers.delete(handler) && closeHandlers.size === 0) {
      void invoke('close_guard', { enabled: false }).catch(() => undefined);
    }
  };
}

// ---- Files dragged onto the window --------------------------------------------------------------

export type DragDropEvent =
  | { type: 'enter'; paths: string[] }
  | { type: 'over' }
  | { type: 'drop'; paths: string[] }
  | { type: 'leave' };

/** Follows files and folders dragged from other programs onto the window. */
export function onDragDropEvent(handler: (event: DragDropEvent) => void): () => void {
  const unlisteners = [
    listen('drag-enter', (p) => handler({ type: 'enter', paths: p.paths ?? [] })),
    listen('drag-over', () => handler({ type: 'over' })),
    listen('drag-drop', (p) => handler({ type: 'drop', paths: p.paths ?? [] })),
    listen('drag-leave', () => handler({ type: 'leave' })),
  ];
  return () => unlisteners.forEach((unlisten) => unlisten());
}

// ---- Desktop theme ------------------------------------------------------------------------------

/** The desktop's light or dark preference ("light" when it states none). */
export function getSystemTheme(): Promise<SystemTheme> {
  return invoke('system_theme');
}

/**
 * Keeps `data-system-theme` on the root element equal to the desktop's preference, for styles that
 * want to follow it. Returns the function that stops following.
 */
export function followSystemTheme(root: HTMLElement = document.documentElement): () => void {
  let changed = false;
  const unlisten = listen('system-theme-changed', (theme) => {
    changed = true;
    root.dataset.systemTheme = theme;
  });
  getSystemTheme().then(
    (theme) => {
      if (!changed) root.dataset.systemTheme = theme;
    },
    () => undefined,
  );
  return unlisten;
}

const bridge = {
  invoke,
  listen,
  openDialog,
  saveDialog,
  message,
  ask,
  confirm,
  getVersion,
  openUrl,
  showInFolder,
  destroyWindow,
  onCloseRequested,
  onDragDropEvent,
  getSystemTheme,
};

if (window.__tavoluxAutomation) window.tavolux = bridge;
