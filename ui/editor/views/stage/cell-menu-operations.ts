// The content of the stage's cell menu, which depends on what the cell shows.
import { requestArrangement } from '../../document/arrange-requests';
import { removeCenterpiece, toggleCenterpiecePhoto } from '../../document/centrepiece-operations';
import { doc } from '../../document/store';
import type { FitMode } from '../../document/types';
import { FIT_CHOICES } from '../../document/fit-choices';
import {
  centreSlot,
  photoInSlot,
  removePhoto,
  resetCrop,
  setPhotoFit,
} from '../../document/photo-operations';
import { isSlotLocked, toggleLock } from '../../document/locks';
import { rotatePhoto } from '../../document/rotate-operations';
import { softCellText, softPrintCells } from '../../document/print-resolution';

export interface FitButton {
  label: string;
  tooltip: string;
  /** null follows the project's fit. */
  value: FitMode | null;
  active: boolean;
  run: () => void;
}

export type CellMenuItem =
  | { kind: 'fit'; buttons: FitButton[] }
  | { kind: 'separator' }
  | { kind: 'note'; text: string }
  | { kind: 'action'; label: string; danger: boolean; run: () => void };

function action(label: string, run: () => void, danger = false): CellMenuItem {
  return { kind: 'action', label, danger, run };
}

const SEPARATOR: CellMenuItem = { kind: 'separator' };

/** The menu of a slot: the box's, a photo's, or the shuffle alone for an empty cell. */
export function cellMenuItems(slot: number): CellMenuItem[] {
  const isCentre = slot === centreSlot();
  if (isCentre && doc.centerpiece?.kind === 'box')
    return [action('Remove centrepiece', removeCenterpiece)];
  const photo = photoInSlot(slot);
  const shuffle = action('Shuffle layout', requestArrangement);
  if (!photo) return [shuffle];
  const id = photo.id;
  const choices = [
    { label: 'Auto', tooltip: 'Follow the project’s Photo fit setting', value: null },
    ...FIT_CHOICES,
  ];
  const buttons = choices.map(({ label, tooltip, value }) => ({
    label,
    tooltip,
    value,
    active: (photo.fit ?? null) === value,
    run: () => setPhotoFit(id, value),
  }));
  const items: CellMenuItem[] = [
    { kind: 'fit', buttons },
    SEPARATOR,
    action('Rotate 90° ↻', () => void rotatePhoto(id)),
    action('Reset crop', () => resetCrop(slot)),
  ];
  if (!isCentre)
    items.push(action(isSlotLocked(slot) ? 'Unlock cell' : 'Lock cell', () => toggleLock(slot)));
  items.push(
    action(isCentre ? 'Remove as centrepiece' : 'Make centrepiece', () =>
      toggleCenterpiecePhoto(id),
    ),
    shuffle,
    SEPARATOR,
    action('Remove photo', () => removePhoto(id), true),
  );
  const ppi = softPrintCells().get(slot);
  return ppi === undefined ? items : [{ kind: 'note', text: softCellText(ppi) }, ...items];
}
