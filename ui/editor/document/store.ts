// The one live document of the window and the page-local state beside it. Components and flows
// edit these in place; opening, recovery and undo replace the whole document.
import { reactive } from 'vue';
import { defaultDocument } from './defaults';
import type { CollageDocument, ProjectState, UiState } from './types';

export const doc: CollageDocument = reactive(defaultDocument());

export const ui: UiState = reactive({
  showFaces: false,
  progress: null,
  selectedSlot: null,
  unsaved: false,
});

export const project: ProjectState = reactive({ path: null, recent: [] });

/** Replaces all six keys of the document at once (open, recovery, undo and redo). */
export function replaceDocument(next: CollageDocument): void {
  doc.photos = next.photos;
  doc.page = next.page;
  doc.style = next.style;
  doc.centerpiece = next.centerpiece;
  doc.layout = next.layout;
  doc.colourSort = next.colourSort;
}
