#pragma once

#include <string>
#include <variant>

#include <vips/vips8>

#include "base/raster.h"
#include "photo/stored_photo.h"

namespace tavolux {

// A photo decoded upright as 8-bit sRGB, possibly reduced while loading.
struct UprightRgb8 {
  Raster pixels;
  int full_width = 0;  // upright size at full resolution
  int full_height = 0;
};

// Opens and decodes a photo straight into upright 8-bit RGB (EXIF orientations 1-8), converting
// row by row so that no deeper copy of it is ever held. `max_shrink` >= 1 lets the decoder reduce
// the image by up to that factor while loading (JPEG and WebP); the reduced image always still
// covers full_size / max_shrink. A photo that would take more than `max_bytes` to decode is
// refused. Errors: "open {path}: …", "read {path}: …", "decode {path}: …" with the path exactly
// as received.
[[nodiscard]] std::variant<UprightRgb8, std::string> decode_upright_rgb8(
    const std::string& path, double max_shrink = 1.0, std::size_t max_bytes = max_decode_bytes);

struct UprightImage {
  vips::VImage image;  // upright 8-bit sRGB pixels, possibly reduced while loading
  int full_width = 0;  // upright size at full resolution
  int full_height = 0;
};

// decode_upright_rgb8's result as a libvips image.
[[nodiscard]] std::variant<UprightImage, std::string> decode_oriented(const std::string& path,
                                                                      double max_shrink = 1.0);

// 8-bit sRGB with three channels: colours go through the embedded colour profile (see
// with_srgb_colours), grey is spread over the three, deeper samples and other colour spaces are
// converted, and alpha is dropped without blending. Evaluated row by row as it is read.
vips::VImage to_rgb8(vips::VImage image);

}  // namespace tavolux
