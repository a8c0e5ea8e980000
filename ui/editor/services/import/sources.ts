// Where photos come from: the file dialog, a chosen folder, or items dropped on the window.
import { invoke, openDialog } from '../../../platform';
import { addPaths } from './add-paths';
import { IMAGE_FILTER } from './image-filter';

/** "Add photos": several files from the open dialog. */
export async function addPhotos(): Promise<string[]> {
  const paths = await openDialog({ multiple: true, filters: [IMAGE_FILTER] });
  if (!paths) return [];
  return addPaths(paths);
}

/** "Add folder": every image of one folder, its subfolders included. */
export async function addFolder(): Promise<string[]> {
  const folder = await openDialog({ directory: true, title: 'Add a folder of photos' });
  if (!folder) return [];
  const paths = await invoke('expand_image_paths', { paths: [folder] });
  if (paths.length === 0) return ['No images found in that folder.'];
  return addPaths(paths);
}

/** Files and folders dropped on the window, mixed. */
export async function importDropped(dropped: string[]): Promise<string[]> {
  const paths = await invoke('expand_image_paths', { paths: dropped });
  if (paths.length === 0) return ['No images found in the dropped items.'];
  return addPaths(paths);
}
