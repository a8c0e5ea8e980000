// The document as last saved or opened, and whether the live one differs from it. The comparison
// is by content, so undoing back to the saved state makes the project saved again.
import { defaultDocument } from '../../document/defaults';
import { doc, ui } from '../../document/store';
import { snapshotText } from '../../document/snapshot';

let savedSnapshot = snapshotText(defaultDocument());

export function hasUnsavedChanges(): boolean {
  return snapshotText(doc) !== savedSnapshot;
}

/**
 * Takes the current document (or the snapshot of what was just written, when the document may
 * have moved on during the write) as the saved state.
 */
export function markSaved(snapshot: string = snapshotText(doc)): void {
  savedSnapshot = snapshot;
  ui.unsaved = snapshotText(doc) !== savedSnapshot;
}

/** The unsaved flag, brought up to date with the document. */
export function refreshUnsavedFlag(): void {
  ui.unsaved = hasUnsavedChanges();
}
