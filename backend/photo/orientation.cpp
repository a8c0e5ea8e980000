/*
 * Reads the orientation tag and turns an image by it with at most one quarter or half turn and one
 * mirroring.
 */
#include "photo/orientation.h"

namespace tavolux {

using vips::VImage;

int orientation_of(const VImage& image) {
  if (image.get_typeof(VIPS_META_ORIENTATION) == 0) return 1;
  int value = image.get_int(VIPS_META_ORIENTATION);
  return value >= 1 && value <= 8 ? value : 1;
}

bool swaps_sides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

VImage turn_upright(const VImage& image, int orientation) {
  VImage upright = image;
  switch (orientation) {
    case 2:
      upright = image.fliphor();
      break;
    case 3:
      upright = image.rot180();
      break;
    case 4:
      upright = image.flipver();
      break;
    case 5:
      // Stored pixel (x, y) goes to (height - 1 - y, x) by the turn, then to (y, x) by the flip.
      upright = image.rot90().fliphor();
      break;
    case 6:
      upright = image.rot90();
      break;
    case 7:
      upright = image.rot270().fliphor();
      break;
    case 8:
      upright = image.rot270();
      break;
    default:
      break;
  }
  // The pixels are upright now: a kept tag would make savers and viewers turn them again.
  upright = upright.copy();
  // Needs the copy above: for orientation 1 `upright` still shares the caller's image, which would
  // lose its tag too.
  upright.remove(VIPS_META_ORIENTATION);
  return upright;
}

}  // namespace tavolux
