#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include <vips/vips8>

namespace tavolux {

// Larger images are refused before decoding: 2^28 pixels (16384 × 16384) covers every camera and
// most stitched panoramas, while a forged header cannot make one photo claim gigabytes.
constexpr std::int64_t max_photo_pixels = std::int64_t{1} << 28;

// BMP files are read whole before decoding: an uncompressed 9000 × 9000 photo fits.
constexpr std::size_t max_bmp_bytes = std::size_t{256} << 20;

// A photo as the file stores it, before it is turned upright.
struct StoredPhoto {
  vips::VImage image;   // possibly reduced while loading, not yet decoded (pixels load on demand)
  int orientation = 1;  // EXIF orientation, 1-8
  int full_width = 0;   // upright size at full resolution
  int full_height = 0;
};

// How far the decoder may reduce a photo while loading it (at least 1), given its upright size.
using ShrinkLimit = std::function<double(int full_width, int full_height)>;

// Opens `path`, picks the decoder from the file's signature (else its extension) and reads the
// header; JPEG and WebP are reduced while loading by up to `max_shrink`, never below
// full size / max_shrink. Errors: "open …", "read …", "decode …".
std::variant<StoredPhoto, std::string> open_stored_photo(const std::string& path,
                                                         const ShrinkLimit& max_shrink,
                                                         VipsAccess access);

}  // namespace tavolux
