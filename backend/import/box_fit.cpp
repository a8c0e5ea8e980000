/*
 * Fits a size into a box with one scale for both sides.
 */
#include "import/box_fit.h"

#include <algorithm>
#include <cmath>

namespace tavolux {

PixelSize fit_into_box(PixelSize image, PixelSize box) {
  // The smaller ratio decides: 640 × 480 into 256 × 256 gives 256 × 192.
  double scale = std::min(static_cast<double>(box.width) / image.width,
                          static_cast<double>(box.height) / image.height);
  auto side = [scale](int length) {
    return std::max(1, static_cast<int>(std::round(length * scale)));
  };
  return {side(image.width), side(image.height)};
}

}  // namespace tavolux
