// What the tray shows for each photo and what its clicks do to the selection.
import { toggleCenterpiecePhoto } from '../../document/centrepiece-operations';
import { doc, ui } from '../../document/store';
import type { DocPhoto } from '../../document/types';

/** The data type under which a dragged card carries its photo's id to the stage. */
export const PHOTO_ID_TYPE = 'text/photo-id';

export function cardTooltip(photo: DocPhoto): string {
  return `${photo.name} · ${photo.width}×${photo.height}, click to select, drag onto a cell`;
}

export function faceBadgeTooltip(faces: number): string {
  return `${faces} ${faces === 1 ? 'face' : 'faces'} detected`;
}

/** The slot showing the photo, or null when it is in none (not arranged yet). */
export function slotOfPhoto(id: string): number | null {
  const slot = doc.layout.assignment.indexOf(id);
  return slot >= 0 ? slot : null;
}

/** The id of the photo in the selected cell, if any. */
export function selectedPhotoId(): string | null {
  if (ui.selectedSlot === null) return null;
  return doc.layout.assignment[ui.selectedSlot] || null;
}

export function selectPhoto(id: string): void {
  ui.selectedSlot = slotOfPhoto(id);
}

export function isCenterpiecePhoto(id: string): boolean {
  return doc.centerpiece?.kind === 'photo' && doc.centerpiece.id === id;
}

/**
 * The card's star. The new arrangement it starts puts another photo in the selected cell, and the
 * strip, following that photo, would carry the starred one out of view: a photo starred into the
 * centre leaves nothing selected.
 */
export function starPhoto(id: string): void {
  toggleCenterpiecePhoto(id);
  if (isCenterpiecePhoto(id)) ui.selectedSlot = null;
}
