// The test build of the program lets WebDriver scripts reach the editor's state and its import
// routine, as they reach the bridge, so end-to-end flows can import without a native dialog.
import { pagePixelSize } from '../../document/page-geometry';
import { doc, project, ui } from '../../document/store';
import { runImport } from '../../services/import/run-import';
import { importDropped } from '../../services/import/sources';
import { documentCells } from '../../document/photo-operations';
import { banner } from '../../document/banner';
import { recoveryOfferPending } from '../../services/project';
import { closeGuardRegistered } from './close-guard';

const editor = {
  doc,
  ui,
  project,
  banner,
  runImport,
  importDropped,
  documentCells,
  pagePixelSize,
  closeGuardRegistered,
  recoveryOfferPending,
};

declare global {
  interface Window {
    tavoluxEditor?: typeof editor;
  }
}

export function offerEditorToAutomation(): void {
  if (window.__tavoluxAutomation) window.tavoluxEditor = editor;
}
