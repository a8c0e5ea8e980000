// Undo and redo of the live document. The history does not hook into the operations: it records
// the whole document whenever it has been quiet for a while, so any change, whatever made it,
// can be undone, and a burst of small changes is one step.
import { reactive } from 'vue';
import { onDocumentQuiet } from '../../document/observers';
import { doc, replaceDocument } from '../../document/store';
import type { CollageDocument } from '../../document/types';
import { UndoHistory } from './undo-history';

export { MAX_HISTORY_ENTRIES, UndoHistory } from './undo-history';

const history = new UndoHistory();

/** What the toolbar's undo and redo buttons show. */
export const historyState = reactive({ canUndo: false, canRedo: false });

function publish(): void {
  historyState.canUndo = history.canUndo;
  historyState.canRedo = history.canRedo;
}

export function recordHistory(): void {
  history.record(doc);
  publish();
}

/** After opening or recovering a project: undo never reaches back past it. */
export function resetHistory(): void {
  history.reset(doc);
  publish();
}

// Restoring is itself a change of the document; when the snapshot wait runs out the history finds
// the entry it is showing and records nothing.
function show(document: CollageDocument | null): void {
  publish();
  if (document !== null) replaceDocument(document);
}

export function undo(): void {
  show(history.undo());
}

export function redo(): void {
  show(history.redo());
}

/** Records a snapshot whenever the document has been quiet long enough. Returns the removal. */
export function followDocumentForHistory(): () => void {
  return onDocumentQuiet('snapshot', recordHistory);
}
