// Replacing one photo's file in place: the photo keeps its identity, slot, lock and framing.
import { message, openDialog } from '../../../platform';
import { doc } from '../../document/store';
import type { DocPhoto } from '../../document/types';
import { IMAGE_FILTER } from './image-filter';
import { loadWithProgress } from './load-with-progress';

/**
 * Asks for a new file for the photo `id` and swaps it in. Returns the load errors; the new
 * picture is shown unrotated with the old focus point, zoom and manual flag; its own fit stays.
 */
export async function replacePhoto(id: string): Promise<string[]> {
  const path = await openDialog({ filters: [IMAGE_FILTER] });
  if (!path) return [];
  const { loaded, errors } = await loadWithProgress([path]);
  const index = doc.photos.findIndex((photo) => photo.id === id);
  if (loaded.length > 0 && index >= 0) {
    const old = doc.photos[index];
    const next: DocPhoto = {
      ...old,
      ...loaded[0],
      id: old.id,
      focusX: old.focusX,
      focusY: old.focusY,
      zoom: old.zoom,
      manual: old.manual,
    };
    // The new file arrives upright; the old photo's quarter turns do not apply to it.
    delete next.rotation;
    doc.photos[index] = next;
  }
  return errors;
}

/** The tray's replace button: failures in a native message box, not the banner. */
export async function replacePhotoFromTray(id: string): Promise<void> {
  let errors: string[];
  try {
    errors = await replacePhoto(id);
  } catch (error) {
    errors = [String(error)];
  }
  if (errors.length > 0) {
    await message(`Couldn’t replace that photo: ${errors.join('; ')}`, {
      title: 'Tavolux',
      kind: 'error',
    });
  }
}
