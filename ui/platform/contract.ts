// What the page and the native program say to each other: every backend command with its
// arguments, its result and the form of its reply, and every event with its payload. The bridge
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
}

export type ExportFormat = 'png' | 'jpeg' | 'webp' | 'pdf';

/** Lower-cased file name → full path; names not found are absent. */
export type NamedFiles = Record<string, string>;

type NoArgs = Record<never, never>;

// ---- Commands -----------------------------------------------------------------------------------

/** Every backend command: its named arguments and what a successful call resolves to. */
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
  read_text: { args: { path: string }; result: string };
  save_text: { args: { path: string; contents: string }; result: null };
  read_autosave: { args: NoArgs; result: string | null };
  write_autosave: { args: { contents: string }; result: null };
  clear_autosave: { args: NoArgs; result: null };
}

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C]['args'];
export type CommandResult<C extends CommandName> = Commands[C]['result'];

type ReplyForm = 'json' | 'bytes';

/**
 * The same commands at run time: how each successful reply travels (JSON text, or raw bytes for a
 * PNG file) and the names of its arguments.
 */
export const COMMAND_TABLE = {
  load_images: { reply: 'json', args: ['paths'] },
  expand_image_paths: { reply: 'json', args: ['paths'] },
  find_named_files: { reply: 'json', args: ['folder', 'names'] },
  missing_paths: { reply: 'json', args: ['paths'] },
  preview_collage: { reply: 'bytes', args: ['spec'] },
  export_collage: { reply: 'json', args: ['spec', 'path', 'format', 'quality'] },
  read_text: { reply: 'json', args: ['path'] },
  save_text: { reply: 'json', args: ['path', 'contents'] },
  read_autosave: { reply: 'json', args: [] },
  write_autosave: { reply: 'json', args: ['contents'] },
  clear_autosave: { reply: 'json', args: [] },
} as const satisfies {
  [C in CommandName]: { reply: ReplyForm; args: readonly (keyof CommandArgs<C>)[] };
};

export const COMMAND_NAMES = Object.keys(COMMAND_TABLE) as CommandName[];

// ---- Events -------------------------------------------------------------------------------------

/** CSS pixels from the page's top-left corner. */
export interface DragPosition {
  x: number;
  y: number;
}

export type SystemTheme = 'light' | 'dark';

/** Every event the program sends to the page, with its payload as it arrives. */
export interface Events {
  'import-progress': Progress;
  'export-progress': Progress;
  'drag-enter': { paths?: string[]; position?: DragPosition };
  'drag-over': { position?: DragPosition };
  'drag-drop': { paths?: string[]; position?: DragPosition };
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
