#pragma once

#include <optional>
#include <string>
#include <variant>

#include <vips/vips8>

#include "base/raster.h"
#include "import/box_fit.h"
#include "photo/working_copy.h"

namespace tavolux {

constexpr PixelSize detection_box{640, 640};
constexpr PixelSize thumbnail_box{320, 320};
// The decoded photo becomes its working copy as it is, unless it is larger than this (a photo
// whose decoder cannot reduce it while loading), when it is reduced to fit.
constexpr PixelSize working_copy_box{2048, 2048};

// The small upright images made from one photo in a single pass over its pixels.
struct PhotoImages {
  PixelSize full_size;     // upright size of the photo
  Raster detection;        // 8-bit RGB fitted into detection_box; empty unless asked for
  vips::VImage thumbnail;  // 8-bit RGB fitted into thumbnail_box
  WorkingCopy copy;        // upright; empty unless asked for
  // Upright, fitted into small_copy_side; only beside a copy that is larger.
  std::optional<WorkingCopy> small_copy;
  bool damaged = false;  // the file ends early: only its first part could be read
};

// Decodes `path` at the smallest size the decoder offers that still covers the detection box,
// then area-averages it to both sizes and turns the results upright; the decoded image itself,
// upright, is kept as the working copy when asked for, with a small copy beside it. A file that
// ends early gives the part that could be read, marked damaged. Errors: "open …", "read …", "decode
// …" as for decode_oriented.
[[nodiscard]] std::variant<PhotoImages, std::string> make_photo_images(
    const std::string& path, bool with_detection_image, bool with_working_copy = false);

}  // namespace tavolux
