#pragma once

#include <cstdint>
#include <string>

#include "base/raster.h"

namespace tavolux {

// Writes the page to `path` as "pdf", "jpeg", "webp" or "png" (the export command refuses other
// format names, so anything else is taken as PNG).
// `quality` is used by JPEG and PDF; every format states `dpi`. A PDF with a bleed (pixels of
// the canvas beyond the page on every side) or crop marks is a PDF/X-4 file for a print shop.
// Returns an empty string or the message of the failed step.
[[nodiscard]] std::string write_page(const Raster& canvas, const std::string& path,
                                     const std::string& format, std::uint8_t quality, double dpi,
                                     std::uint32_t bleed = 0, bool crop_marks = false);

}  // namespace tavolux
