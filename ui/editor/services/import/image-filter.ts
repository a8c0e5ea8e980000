import type { DialogFilter } from '../../../platform';
// The contract module itself, so that tests which stand in for the bridge keep the real list.
import { IMAGE_EXTENSIONS } from '../../../platform/contract';

/** The filter of every photo dialog: every image file a folder import takes. */
export const IMAGE_FILTER: DialogFilter = {
  name: 'Images',
  extensions: [...IMAGE_EXTENSIONS],
};
