#pragma once

#include <string>

#include "base/byte_sink.h"
#include "base/raster.h"

namespace tavolux {

// Writes `canvas` as a lossless WebP whose only metadata is `dpi`, as EXIF resolution. Returns an
// empty string or the encoder's description of the failure; pictures over 16383 pixels on a side
// cannot be encoded.
[[nodiscard]] std::string write_webp(const Raster& canvas, double dpi, ByteSink& sink);

}  // namespace tavolux
