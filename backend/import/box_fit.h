#pragma once

namespace tavolux {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The size of an image fitted into a box, keeping its proportions; small images are enlarged.
// Each side is rounded half away from zero and never falls below 1.
PixelSize fit_into_box(PixelSize image, PixelSize box);

}  // namespace tavolux
