// What the page and the native program say to each other: every command (the backend's and the
// window's own services) with its arguments, its result, where it runs and the form of its reply,
// every event with its payload, and the rules both sides apply. The bridge
// is typed by these tables, so a misspelt command, a missing argument or a wrong result type is a
// compile error on the page rather than a rejection at run time.
import type { FaceBox } from '../arrange';

/**
 * A failed call rejects with the backend's (or the shell's) plain message, never an Error object
 * or a code: callers show it or test only for failure.
 */
export type BackendError = string;

// ---- Records ------------------------------------------------------------------------------------

/** Payload of both progress events; `current` runs 1 to `total`, possibly out of order. */
export interface Progress {
  current: number;
  total: number;
  /** import-progress: file name of the photo just handled; export-progress: always "". */
  name: string;
}

/** One loaded photo, upright: its size after orientation, a thumbnail and the faces found. */
export interface PhotoMeta {
  path: string;
  name: string;
  width: number;
  height: number;
  /** The thumbnail as a data URL. */
  thumb: string;
  faces: FaceBox[];
  damaged?: boolean;
}

/** Result of `load_images`: both lists follow the order of the paths asked for. */
export interface LoadOutcome {
  loaded: PhotoMeta[];
  errors: string[];
}

/** One picture of the page in output pixels, cut from its photo after rotation. */
export interface ExportCell {
  /** Source photo; ignored when `data` is set (may then be ""). */
  path: string;
  /** A base64 PNG drawn by the page (the text box), without a `data:` prefix. */
  data?: string | null;
  /** Clockwise degrees applied before cropping; an integer, only quarter turns count. */
  rot?: number;
  sx: number;
  sy: number;
  sw: number;
  sh: number;
  dx: number;
  dy: number;
  dw: number;
  dh: number;
}

/** The whole page for preview and export; width and height are whole pixels. */
export interface ExportSpec {
  width: number;
  height: number;
  /** "#rrggbb" (or "#rgb"); anything unreadable renders white. */
  background: string;
  dpi: number;
  /** Drawing order: a later cell covers an earlier one. */
  cells: ExportCell[];
  /**
   * For a print shop: whole pixels beyond the trimmed page on every side (within width and
   * height), and crop marks. Either makes a PDF export a PDF/X-4 file.
   */
  bleed?: number;
  cropMarks?: boolean;
}

export type ExportFormat = 'png' | 'jpeg' | 'webp' | 'pdf';

/** Lower-cased file name → full path; names not found are absent. */
export type NamedFiles = Record<string, string>;

type NoArgs = Record<never, never>;

export type SystemTheme = 'light' | 'dark';

export interface DialogFilter {
  name: string;
  /** Extensions without the dot, e.g. ["jpg", "png"]. */
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  /** Several files may be chosen; the result is then an array. */
  multiple?: boolean;
  /** Choose one folder instead of files. */
  directory?: boolean;
  filters?: DialogFilter[];
  /** Folder, or file, the dialog starts at. */
  defaultPath?: string;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  /** Suggested file: a full path, or just a name. */
  defaultPath?: string;
}

export type MessageKind = 'info' | 'warning' | 'error';
export type DialogButtons = 'ok' | 'okCancel' | 'yesNo';

export interface MessageDialogOptions {
  text: string;
  /** Defaults to "Tavolux". */
  title?: string;
  kind?: MessageKind;
  buttons?: DialogButtons;
}

// ---- Commands -----------------------------------------------------------------------------------

/** Every command of the program: its named arguments and what a successful call resolves to. */
export interface Commands {
  load_images: { args: { paths: string[] }; result: LoadOutcome };
  expand_image_paths: { args: { paths: string[] }; result: string[] };
  find_named_files: { args: { folder: string; names: string[] }; result: NamedFiles };
  missing_paths: { args: { paths: string[] }; result: string[] };
  preview_collage: { args: { spec: ExportSpec }; result: Uint8Array };
  export_collage: {
    args: { spec: ExportSpec; path: string; format: ExportFormat; quality: number };
    /** One message per cell that could not be drawn, in the order cells finished. */
    result: string[];
  };
  /**
   * Draws the page for printing and keeps it for `print_page`; null when `cancel_print_page`
   * came first, else one message per cell that could not be drawn.
   */
  compose_print_page: { args: { spec: ExportSpec }; result: string[] | null };
  cancel_print_page: { args: NoArgs; result: null };
  read_text: { args: { path: string }; result: string };
  save_text: { args: { path: string; contents: string }; result: null };
  read_autosave: { args: NoArgs; result: string | null };
  write_autosave: { args: { contents: string }; result: null };
  clear_autosave: { args: NoArgs; result: null };
  // The window's own services.
  app_version: { args: NoArgs; result: string };
  /** The files the program was started with; later ones arrive as `open-files`. */
  launch_files: { args: NoArgs; result: string[] };
  system_theme: { args: NoArgs; result: SystemTheme };
  open_url: { args: { url: string }; result: null };
  show_in_folder: { args: { path: string }; result: null };
  close_guard: { args: { enabled: boolean }; result: null };
  close_answer: { args: { close: boolean }; result: null };
  window_destroy: { args: NoArgs; result: null };
  /** Prints the page drawn last, through the print dialog; null when the dialog was cancelled. */
  print_page: { args: { title: string }; result: { sheets: number } | null };
  /** The chosen paths (one for a single file or a folder), or null when cancelled. */
  dialog_open: { args: OpenDialogOptions; result: string[] | null };
  dialog_save: { args: SaveDialogOptions; result: string | null };
  /** True for OK or Yes. */
  dialog_message: { args: MessageDialogOptions; result: boolean };
}

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C]['args'];
export type CommandResult<C extends CommandName> = Commands[C]['result'];

/**
 * Where a command runs in the program: on the window's thread and at once (only what is pure and
 * instant), on a background worker, or on the window's thread answering when the user has (the
 * window's services).
 */
type CommandMode = 'inline' | 'background' | 'window';
type ReplyForm = 'json' | 'bytes';

/** The JSON types of arguments, by the names the program's table gives them. */
interface WireTypes {
  string: string;
  'string[]': string[];
  boolean: boolean;
  u8: number;
  u32: number;
  u64: number;
  ExportSpec: ExportSpec;
  'DialogFilter[]': DialogFilter[];
}
type WireType = keyof WireTypes;
type WireTypeOf<T> = { [N in WireType]: [T] extends [WireTypes[N]] ? N : never }[WireType];
type OptionalKeys<T> = { [K in keyof T]-?: object extends Pick<T, K> ? K : never }[keyof T];
/** Each argument's wire type, followed by "?" when it may be left out. */
type ArgTypes<A> = {
  [K in keyof A]-?: K extends OptionalKeys<A>
    ? `${WireTypeOf<NonNullable<A[K]>>}?`
    : WireTypeOf<A[K]>;
};

/**
 * The same commands at run time, as the program's own table states them: where each runs, how its
 * successful reply travels (JSON text, or raw bytes for a PNG file) and its arguments' types.
 */
export const COMMAND_TABLE = {
  load_images: { mode: 'background', reply: 'json', args: { paths: 'string[]' } },
  expand_image_paths: { mode: 'background', reply: 'json', args: { paths: 'string[]' } },
  find_named_files: {
    mode: 'background',
    reply: 'json',
    args: { folder: 'string', names: 'string[]' },
  },
  missing_paths: { mode: 'background', reply: 'json', args: { paths: 'string[]' } },
  preview_collage: { mode: 'background', reply: 'bytes', args: { spec: 'ExportSpec' } },
  export_collage: {
    mode: 'background',
    reply: 'json',
    args: { spec: 'ExportSpec', path: 'string', format: 'string', quality: 'u8' },
  },
  compose_print_page: { mode: 'background', reply: 'json', args: { spec: 'ExportSpec' } },
  cancel_print_page: { mode: 'background', reply: 'json', args: {} },
  read_text: { mode: 'background', reply: 'json', args: { path: 'string' } },
  save_text: { mode: 'background', reply: 'json', args: { path: 'string', contents: 'string' } },
  read_autosave: { mode: 'background', reply: 'json', args: {} },
  write_autosave: { mode: 'background', reply: 'json', args: { contents: 'string' } },
  clear_autosave: { mode: 'background', reply: 'json', args: {} },
  app_version: { mode: 'inline', reply: 'json', args: {} },
  launch_files: { mode: 'window', reply: 'json', args: {} },
  system_theme: { mode: 'window', reply: 'json', args: {} },
  open_url: { mode: 'window', reply: 'json', args: { url: 'string' } },
  show_in_folder: { mode: 'window', reply: 'json', args: { path: 'string' } },
  close_guard: { mode: 'window', reply: 'json', args: { enabled: 'boolean' } },
  close_answer: { mode: 'window', reply: 'json', args: { close: 'boolean' } },
  window_destroy: { mode: 'window', reply: 'json', args: {} },
  print_page: { mode: 'window', reply: 'json', args: { title: 'string' } },
  dialog_open: {
    mode: 'window',
    reply: 'json',
    args: {
      title: 'string?',
      multiple: 'boolean?',
      directory: 'boolean?',
      filters: 'DialogFilter[]?',
      defaultPath: 'string?',
    },
  },
  dialog_save: {
    mode: 'window',
    reply: 'json',
    args: { title: 'string?', filters: 'DialogFilter[]?', defaultPath: 'string?' },
  },
  dialog_message: {
    mode: 'window',
    reply: 'json',
    args: { text: 'string', title: 'string?', kind: 'string?', buttons: 'string?' },
  },
} as const satisfies {
  [C in CommandName]: { mode: CommandMode; reply: ReplyForm; args: ArgTypes<CommandArgs<C>> };
};

export const COMMAND_NAMES = Object.keys(COMMAND_TABLE) as CommandName[];

// ---- Rules the program and the page share ------------------------------------------------------

/** Every extension (lower case, without the dot) of the image files a folder import takes. */
export const IMAGE_EXTENSIONS: readonly string[] = [
  'jpg',
  'jpeg',
  'jpe',
  'jfif',
  'png',
  'gif',
  'bmp',
  'tif',
  'tiff',
  'webp',
  'heic',
  'heif',
  'avif',
];

/** The largest output the program draws: pixels per side, pixels in all, dots per inch. */
export const OUTPUT_LIMITS = { maxSide: 30000, maxArea: 100_000_000, maxDpi: 1200 } as const;

// ---- Events -------------------------------------------------------------------------------------

/** Every event the program sends to the page, with its payload as it arrives. */
export interface Events {
  'import-progress': Progress;
  'export-progress': Progress;
  'drag-enter': { paths?: string[] };
  'drag-over': null;
  'drag-drop': { paths?: string[] };
  'drag-leave': null;
  'close-requested': null;
  'system-theme-changed': SystemTheme;
  /** Files a later start of the program asks this window to open. */
  'open-files': string[];
}

export type EventName = keyof Events;

const EVENT_TABLE = {
  'import-progress': true,
  'export-progress': true,
  'drag-enter': true,
  'drag-over': true,
  'drag-drop': true,
  'drag-leave': true,
  'close-requested': true,
  'system-theme-changed': true,
  'open-files': true,
} as const satisfies Record<EventName, true>;

export const EVENT_NAMES = Object.keys(EVENT_TABLE) as EventName[];
