#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/raster.h"

namespace tavolux {

// The small copy of every photo, fitted into this many pixels a side: cells of previews and of
// pages of hundreds of photos are drawn from it, so it stays in memory.
constexpr std::uint32_t small_copy_side = 256;

// The sizes of one copy, known before its pixels are read.
struct CopySize {
  std::uint32_t width = 0, height = 0;
  // The photo's upright size at full resolution, in which cells give their source rectangles.
  std::uint32_t full_width = 0, full_height = 0;
};

// Whether a copy of that size has as many pixels as its user needs.
using CopyIsEnough = std::function<bool(const CopySize&)>;

// A photo as the import decoded it: upright, in sRGB, usually reduced. Pages whose cells need no
// more pixels than it has are drawn from it instead of decoding the file again.
struct WorkingCopy {
  std::shared_ptr<const Raster> pixels;
  // The photo's upright size at full resolution, in which cells give their source rectangles.
  std::uint32_t full_width = 0;
  std::uint32_t full_height = 0;

  std::size_t byte_size() const { return pixels ? pixels->byte_size() : 0; }
  CopySize size() const {
    return {pixels ? pixels->width() : 0, pixels ? pixels->height() : 0, full_width, full_height};
  }
};

// Room for a copy's pixels, in ordinary pages: a copy lives long, and huge pages would round
// each one up to a multiple of 2 MiB (a 2.25 MB copy would take 4 MiB).
std::shared_ptr<Raster> new_copy_pixels(std::uint32_t width, std::uint32_t height);

}  // namespace tavolux
