#pragma once

#include <cstdint>

#include "render/export_spec.h"

namespace tavolux {

// Where a cell's destination lies and how large it is, from the cell alone.
struct Destination {
  std::int64_t x = 0;  // page position of the top-left pixel, may lie off the page
  std::int64_t y = 0;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};

// The part of a destination that lies on the page, in destination pixels.
struct VisiblePart {
  std::uint32_t first_x = 0, count_x = 0;
  std::uint32_t first_y = 0, count_y = 0;
  bool empty() const { return count_x == 0 || count_y == 0; }
};

// The source rectangle cut from a photo of a known size, after the cell's rotation.
struct Crop {
  int quarter_turns = 0;  // clockwise
  std::uint32_t x = 0, y = 0, width = 1, height = 1;
};

// Rounds half away from zero and clamps to 0 … 4294967295.
std::uint32_t round_to_u32(double value);
// Rounds half away from zero, saturating at the 64-bit limits.
std::int64_t round_to_i64(double value);

Destination destination_of(const ExportCell& cell);
VisiblePart visible_part(const Destination& destination, std::uint32_t page_width,
                         std::uint32_t page_height);

// Clockwise quarter turns of `rot`: 90, 180 and 270 degrees (modulo 360) turn, others do not.
int quarter_turns(std::uint16_t rot);

// The crop of a photo that is `width` × `height` upright, before the cell's rotation.
Crop crop_of(const ExportCell& cell, std::uint32_t width, std::uint32_t height);

}  // namespace tavolux
