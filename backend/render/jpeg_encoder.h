#pragma once

#include <cstdint>
#include <string>

#include "base/byte_sink.h"
#include "base/raster.h"

namespace tavolux {

// Writes `canvas` as a baseline JPEG: JFIF 1.02 stating `dpi` in whole dots per inch (at least
// 1), full-resolution colour (4:4:4), the standard tables scaled by `quality` (0 counts as 1,
// above 100 as 100). Returns an empty string or the encoder's description of the failure.
[[nodiscard]] std::string write_jpeg(const Raster& canvas, std::uint8_t quality, double dpi,
                                     ByteSink& sink);

}  // namespace tavolux
