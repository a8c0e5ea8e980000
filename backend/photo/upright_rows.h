#pragma once

#include <cstdint>

#include <vips/vips8>

#include "base/raster.h"

namespace tavolux {

// Decodes `rgb8` (8-bit, three bands, as stored) on the calling thread, a strip of rows at a
// time, and writes each row where it belongs once the picture is turned upright for EXIF
// orientation `orientation` (1-8). `upright` must have the upright size. So the stored picture is
// never held whole, and the decoders' failures are reported on this thread.
void copy_rows_upright(const vips::VImage& rgb8, int orientation, Raster& upright);

// Puts the rows of a stored 8-bit RGB picture, given one at a time in any order, where they
// belong in `upright` (which must have the upright size) for EXIF orientation `orientation`.
class UprightRowWriter {
 public:
  UprightRowWriter(Raster& upright, int orientation, std::uint32_t stored_width,
                   std::uint32_t stored_height)
      : upright_(upright),
        orientation_(orientation),
        width_(stored_width),
        height_(stored_height) {}

  void write(std::uint32_t y, const std::uint8_t* row);

 private:
  Raster& upright_;
  int orientation_;
  std::uint32_t width_, height_;
};

}  // namespace tavolux
