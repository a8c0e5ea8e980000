#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "base/raster.h"
#include "photo/stored_photo.h"
#include "photo/working_copy.h"

namespace tavolux {

// A decoded picture for one or more cells: upright RGB, possibly reduced while decoding, or a
// photo's working copy (whose pixels are shared, not copied).
struct CellSource {
  std::shared_ptr<const Raster> pixels;
  // Size at full resolution; cells' source rectangles are given in these pixels.
  std::uint32_t full_width = 0;
  std::uint32_t full_height = 0;
  // Decoded pixels per full-resolution pixel, across and down.
  double scale_x = 1;
  double scale_y = 1;
};

// Decodes a photo file upright, letting the decoder reduce it by up to `max_shrink`, within
// `max_bytes`. Errors are those of decode_upright_rgb8, which name the file.
[[nodiscard]] std::variant<CellSource, std::string> decode_photo_source(
    const std::string& path, double max_shrink, std::size_t max_bytes = max_decode_bytes);

// Draws from a photo's working copy.
CellSource source_from_copy(const WorkingCopy& copy);

// A working copy of that size as a source without its pixels, to judge whether it would serve
// before they are read.
CellSource copy_source_shape(const CopySize& size);

// Decodes an image that the page sent as base64 text, at full resolution. Errors begin
// "decode generated cell: " (bad base64) or "open generated cell: " (not a readable image).
[[nodiscard]] std::variant<CellSource, std::string> decode_generated_source(
    const std::string& base64);

}  // namespace tavolux
