// Getting photos into the document: dialogs, folders, drops, and replacing one photo's file.
export { addPaths, freshPaths, skippedNotice } from './add-paths';
export { dropOverlay, handleDragDrop, interceptDrop } from './drop';
export { IMAGE_FILTER } from './image-filter';
export { loadWithProgress } from './load-with-progress';
export { replacePhoto, replacePhotoFromTray } from './replace-photo';
export { importState, runImport } from './run-import';
export { addFolder, addPhotos, importDropped } from './sources';
