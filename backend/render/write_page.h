#pragma once

#include <cstdint>
#include <string>

#include "base/raster.h"

namespace tavolux {

// Writes the page to `path` as "pdf", "jpeg", "webp" or "png" (the export command refuses other
// format names, so anything else is taken as PNG).
// `quality` is used by JPEG and PDF; every format states `dpi`. Returns an empty string or the
// message of the failed step.
[[nodiscard]] std::string write_page(const Raster& canvas, const std::string& path,
                                     const std::string& format, std::uint8_t quality, double dpi);

}  // namespace tavolux
