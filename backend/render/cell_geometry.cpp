/*
 * Turns a cell's fractional rectangles into whole pixels: where it lands on the page, which part
 * of that shows, and what is cut from the photo. A Destination from destination_of is what
 * visible_part clips, while crop_of works apart from both, on the photo's size. The rounding
 * helpers check the range before they cast, since converting an out-of-range double to an integer
 * is undefined in C++.
 */
#include "render/cell_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavolux {

std::uint32_t round_to_u32(double value) {
  double rounded = std::round(value);
  // Written as a negation so that NaN, which fails every comparison, also gives 0.
  if (!(rounded > 0)) return 0;
  if (rounded >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

std::int64_t round_to_i64(double value) {
  double rounded = std::round(value);
  // 2^63 is the first double beyond the signed 64-bit range.
  if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  if (std::isnan(rounded)) return 0;
  return static_cast<std::int64_t>(rounded);
}

Destination destination_of(const ExportCell& cell) {
  return {round_to_i64(cell.dx), round_to_i64(cell.dy),
          round_to_u32(std::max(std::round(cell.dw), 1.0)),
          round_to_u32(std::max(std::round(cell.dh), 1.0))};
}

namespace {

// The range [first, first + count) of a span of `size` pixels starting at `start` that lies
// within [0, limit).
void clip(std::int64_t start, std::uint32_t size, std::uint32_t limit, std::uint32_t& first,
          std::uint32_t& count) {
  first = 0;
  count = 0;
  if (start >= static_cast<std::int64_t>(limit)) return;
  // start < limit ≤ 2^32 here, so start + size cannot overflow.
  std::int64_t end = std::min<std::int64_t>(start + size, limit);
  std::int64_t begin = std::max<std::int64_t>(start, 0);
  if (end <= begin) return;
  // With start -3, size 10 and limit 5, the first three pixels are cut off and five remain: first
  // 3, count 5.
  first = static_cast<std::uint32_t>(begin - start);
  count = static_cast<std::uint32_t>(end - begin);
}

}  // namespace

VisiblePart visible_part(const Destination& destination, std::uint32_t page_width,
                         std::uint32_t page_height) {
  VisiblePart part;
  clip(destination.x, destination.width, page_width, part.first_x, part.count_x);
  clip(destination.y, destination.height, page_height, part.first_y, part.count_y);
  if (part.empty()) part = {};
  return part;
}

int quarter_turns(std::uint16_t rot) {
  switch (rot % 360) {
    case 90:
      return 1;
    case 180:
      return 2;
    case 270:
      return 3;
    default:
      return 0;
  }
}

// The rectangle applies to the turned photo, so the sides are swapped before clamping. For a 4000
// × 3000 photo at 90 degrees, sx 2900 and sw 200 give x 2900 and width 100, all that is left of
// 3000.
Crop crop_of(const ExportCell& cell, std::uint32_t width, std::uint32_t height) {
  Crop crop;
  crop.quarter_turns = quarter_turns(cell.rot);
  if (crop.quarter_turns % 2 == 1) std::swap(width, height);
  crop.x = std::min(round_to_u32(cell.sx), width == 0 ? 0 : width - 1);
  crop.y = std::min(round_to_u32(cell.sy), height == 0 ? 0 : height - 1);
  crop.width = std::min(round_to_u32(std::max(std::round(cell.sw), 1.0)), width - crop.x);
  crop.height = std::min(round_to_u32(std::max(std::round(cell.sh), 1.0)), height - crop.y);
  return crop;
}

}  // namespace tavolux
