import type { DialogFilter } from '../../../platform';

/** The filter of every photo dialog. */
export const IMAGE_FILTER: DialogFilter = {
  name: 'Images',
  extensions: ['jpg', 'jpeg', 'png', 'webp', 'gif', 'bmp', 'tif', 'tiff', 'avif'],
};
