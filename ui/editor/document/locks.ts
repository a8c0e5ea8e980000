// Locked photos keep their place, as near as the next arrangement allows.
import { doc } from './store';

function lockableId(slot: number): string | null {
  const id = doc.layout.assignment[slot];
  return typeof id === 'string' && id !== '' ? id : null;
}

/** Locks the slot's photo, or unlocks it; takes effect at the next arrangement. */
export function toggleLock(slot: number): void {
  const id = lockableId(slot);
  if (id === null) return;
  const locked = doc.layout.lockedIds;
  const at = locked.indexOf(id);
  if (at < 0) locked.push(id);
  else locked.splice(at, 1);
}

export function isSlotLocked(slot: number): boolean {
  const id = lockableId(slot);
  return id !== null && doc.layout.lockedIds.includes(id);
}
