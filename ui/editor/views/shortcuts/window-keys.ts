// Keys that work anywhere in the window; the stage's own keys are its business.
import { previewOverlay, closePreview } from '../../services/export/preview-overlay';
import { showMessages } from '../../document/banner';
import { closeHelp, helpDialog, openHelp } from '../help/help';
import { redo, undo } from '../../services/history';
import { openAnotherProject, saveProject } from '../../services/project';
import { printToPrinter } from '../../services/export/print-to-printer';

export type WindowKeyAction =
  | 'close-preview'
  | 'open-help'
  | 'close-help'
  | 'undo'
  | 'redo'
  | 'save'
  | 'save-as'
  | 'open'
  | 'print';

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

export interface WindowState {
  previewOpen: boolean;
  helpOpen: boolean;
  /** The focus is in a field that has its own text undo. */
  typing: boolean;
}

/** What a key press does, checked in a fixed order, or null when the window leaves it alone. */
export function windowKeyAction(press: KeyPress, state: WindowState): WindowKeyAction | null {
  if (press.key === 'Escape' && state.previewOpen) return 'close-preview';
  if (press.key === 'F1') return 'open-help';
  if (press.key === 'Escape' && state.helpOpen) return 'close-help';
  // The Command key counts as Ctrl.
  if (!press.ctrlKey && !press.metaKey) return null;
  const key = press.key.toLowerCase();
  if (key === 'z' || key === 'y') {
    if (state.typing) return null;
    return key === 'y' || press.shiftKey ? 'redo' : 'undo';
  }
  if (key === 's') return press.shiftKey ? 'save-as' : 'save';
  if (key === 'o') return 'open';
  if (key === 'p') return 'print';
  return null;
}

const NON_TEXT_INPUTS = new Set([
  'button',
  'checkbox',
  'color',
  'file',
  'hidden',
  'image',
  'radio',
  'range',
  'reset',
  'submit',
]);

/** A text input, a text area or an editable element: where the web view's own undo applies. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLTextAreaElement || target.isContentEditable) return true;
  return target instanceof HTMLInputElement && !NON_TEXT_INPUTS.has(target.type);
}

function showResult(message: string | null): void {
  showMessages(message === null ? [] : [message]);
}

const ACTIONS: Record<WindowKeyAction, () => void> = {
  'close-preview': closePreview,
  'open-help': openHelp,
  'close-help': closeHelp,
  undo,
  redo,
  save: () => void saveProject(false).then(showResult),
  'save-as': () => void saveProject(true).then(showResult),
  open: () => void openAnotherProject().then(showResult),
  print: () => void printToPrinter(),
};

function onKeyDown(event: KeyboardEvent): void {
  const action = windowKeyAction(event, {
    previewOpen: previewOverlay.open,
    helpOpen: helpDialog.open,
    typing: isTypingTarget(document.activeElement),
  });
  if (action === null) return;
  // F1 and the Ctrl keys have defaults of the web view's own; Escape has none worth stopping.
  if (action !== 'close-preview' && action !== 'close-help') event.preventDefault();
  ACTIONS[action]();
}

/** Listens for the window-wide keys; returns the removal. */
export function listenWindowKeys(target: Window = window): () => void {
  target.addEventListener('keydown', onKeyDown);
  return () => target.removeEventListener('keydown', onKeyDown);
}
