// The arrange driver: starts arrangement runs on the layout workers and applies their results,
// and keeps the colour keys and the colour-sort settings.
export { arrangeWorker, rearrange } from './page-driver';
export { ArrangeDriver, applyArrangeResult, centerpieceSpec, lockedCentresFor } from './driver';
export { candidateCount } from './candidates';
export {
  dominantColour,
  hueSaturation,
  keyForColour,
  relativeLuminance,
  type Colour,
} from './colour';
export { colourKey, readMissingColours, thumbColour } from './colour-keys';
export { readThumbPixels } from './thumb-pixels';
export {
  COLOUR_SORT_AXES,
  COLOUR_SORT_MODES,
  setColourSortAxis,
  setColourSortEnabled,
  setColourSortMode,
} from './colour-sort';
