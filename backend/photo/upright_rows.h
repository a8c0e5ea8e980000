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

}  // namespace tavolux
