#pragma once

#include <optional>
#include <string>

#include "base/byte_sink.h"
#include "base/raster.h"

namespace tavolux {

// Writes `canvas` as an RGB PNG: every row with the Sub filter, deflated for speed, and stored
// without compression when that would be smaller. With `dpi`, a physical-size chunk is added.
// Returns an empty string, or a message beginning "png header: " or "png data: ".
[[nodiscard]] std::string write_png(const Raster& canvas, std::optional<double> dpi,
                                    ByteSink& sink);

}  // namespace tavolux
