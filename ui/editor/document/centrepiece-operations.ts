// Choosing the centrepiece: a photo of the project, a box drawn by the page, or nothing. Every
// change asks for a new arrangement, since the centre's shape and the bands round it change.
import { requestArrangement } from './arrange-requests';
import { defaultBox, defaultBoxText } from './defaults';
import { doc } from './store';
import type { BoxCenterpiece } from './types';

/** Makes the photo the centrepiece and moves it to the front, or drops it if it already is. */
export function toggleCenterpiecePhoto(id: string): void {
  const current = doc.centerpiece;
  if (current?.kind === 'photo' && current.id === id) {
    doc.centerpiece = null;
  } else {
    const index = doc.photos.findIndex((photo) => photo.id === id);
    if (index < 0) return;
    if (index > 0) doc.photos.unshift(...doc.photos.splice(index, 1));
    doc.centerpiece = { kind: 'photo', id };
  }
  requestArrangement();
}

/** A new box with the defaults, replacing whatever centrepiece there was. */
export function addCentreBox(): void {
  doc.centerpiece = defaultBox();
  requestArrangement();
}

export function removeCenterpiece(): void {
  doc.centerpiece = null;
  requestArrangement();
}

/** The box centrepiece being edited, or null when the centrepiece is not a box. */
export function currentBox(): BoxCenterpiece | null {
  return doc.centerpiece?.kind === 'box' ? doc.centerpiece : null;
}

/** Ticking "Add text" puts in the default text; unticking drops it. */
export function setBoxHasText(box: BoxCenterpiece, on: boolean): void {
  box.text = on ? defaultBoxText() : null;
}

/** A transparent box has no fill; making it opaque again starts from white. */
export function setBoxTransparent(box: BoxCenterpiece, on: boolean): void {
  box.bg = on ? 'transparent' : '#ffffff';
}
