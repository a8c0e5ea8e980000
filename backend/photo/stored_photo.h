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

// What one decode may hold in memory: the decoder's own buffers and the caller's copy of the
// pixels. The largest accepted photo at full size (768 MiB as 8-bit RGB) fits, and so does a
// 100-megapixel HEIF, whose decoder holds the whole picture; a 2^28-pixel 16-bit interlaced PNG,
// whose decoder holds 2 GiB, does not.
constexpr std::size_t max_decode_bytes = std::size_t{1536} << 20;

struct DecodeBudget {
  std::size_t max_bytes = max_decode_bytes;
  // What the caller keeps per decoded pixel: 3 for an 8-bit RGB copy, 0 when rows are streamed.
  std::size_t kept_bytes_per_pixel = 0;
};

// A photo as the file stores it, before it is turned upright.
struct StoredPhoto {
  vips::VImage image;   // possibly reduced while loading, not yet decoded (pixels load on demand)
  int orientation = 1;  // EXIF orientation, 1-8
  int full_width = 0;   // upright size at full resolution
  int full_height = 0;
};

// How far the decoder may reduce a photo while loading it (at least 1), given its upright size.
using ShrinkLimit = std::function<double(int full_width, int full_height)>;

// What the decoder does with a file that ends early: decode what is there and leave the rest
// grey, or fail when it reaches the end, so that the caller learns the file is damaged.
enum class CutFiles { read_part, fail };

// Opens `path`, picks the decoder from the file's signature (else its extension) and reads the
// header; JPEG and WebP are reduced while loading by up to `max_shrink`, never below
// full size / max_shrink. A photo whose decoding would take more than the budget is refused
// before its pixels are decoded. Errors: "open …", "read …", "decode …".
[[nodiscard]] std::variant<StoredPhoto, std::string> open_stored_photo(
    const std::string& path, const ShrinkLimit& max_shrink, VipsAccess access,
    const DecodeBudget& budget = {}, CutFiles cut = CutFiles::read_part);

}  // namespace tavolux
