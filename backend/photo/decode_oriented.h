#pragma once

#include <string>
#include <variant>

#include <vips/vips8>

namespace tavolux {

struct UprightImage {
  vips::VImage image;  // upright pixels, possibly reduced while loading
  int full_width = 0;  // upright size at full resolution
  int full_height = 0;
};

// Opens, decodes and turns a photo upright (EXIF orientations 1-8). `max_shrink` >= 1 lets the
// decoder reduce the image by up to that factor while loading (JPEG and WebP); the reduced image
// always still covers full_size / max_shrink. Errors: "open {path}: …", "read {path}: …",
// "decode {path}: …" with the path exactly as received.
std::variant<UprightImage, std::string> decode_oriented(const std::string& path,
                                                        double max_shrink = 1.0);

// 8-bit sRGB with three channels: colours go through the embedded colour profile (see
// with_srgb_colours), grey is spread over the three, deeper samples and other colour spaces are
// converted, and alpha is dropped without blending.
vips::VImage to_rgb8(vips::VImage image);

}  // namespace tavolux
