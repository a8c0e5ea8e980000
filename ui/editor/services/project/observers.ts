// The project's share of the work that waits for the document to go quiet.
import { onDocumentQuiet } from '../../document/observers';
import { writeRecovery } from './recovery';
import { refreshUnsavedFlag } from './saved-state';

/** Keeps the unsaved flag and the recovery file following the document. Returns the removal. */
export function followDocumentForProject(): () => void {
  const removals = [
    onDocumentQuiet('unsaved', refreshUnsavedFlag),
    onDocumentQuiet('recovery', () => void writeRecovery()),
  ];
  return () => removals.forEach((remove) => remove());
}
