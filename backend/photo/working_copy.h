#pragma once

#include <cstdint>
#include <memory>

#include "base/raster.h"

namespace tavolux {

// A photo as the import decoded it: upright, in sRGB, usually reduced. Pages whose cells need no
// more pixels than it has are drawn from it instead of decoding the file again.
struct WorkingCopy {
  std::shared_ptr<const Raster> pixels;
  // The photo's upright size at full resolution, in which cells give their source rectangles.
  std::uint32_t full_width = 0;
  std::uint32_t full_height = 0;

  std::size_t byte_size() const { return pixels ? pixels->byte_size() : 0; }
};

}  // namespace tavolux
