// What follows a change of the document, connected in one place and started with the editor:
// requests for a new arrangement reach the arrange driver, page changes that would stretch cells
// shaped like their photos ask for one, and once the document has been quiet
// the undo history records it, the unsaved flag follows it and the recovery file is written.
import { onArrangementRequest } from '../../document/arrange-requests';
import { observeDocument } from '../../document/observers';
import { keepPhotoShapes } from '../../document/photo-shape-keeping';
import { rearrange } from '../arrange-driver';
import { followDocumentForHistory } from '../history';
import { followDocumentForProject } from '../project';

/** Connects the document's changes to the services that follow them; returns the disconnection. */
export function wireDocumentEffects(): () => void {
  const removals = [
    observeDocument(),
    onArrangementRequest(() => rearrange()),
    keepPhotoShapes(),
    followDocumentForHistory(),
    followDocumentForProject(),
  ];
  return () => removals.forEach((remove) => remove());
}
