#pragma once

#include <cstddef>
#include <cstdint>

namespace tavolux {

// RGB pixels inside a larger buffer; rows are `stride` bytes apart.
struct RgbView {
  const std::uint8_t* data = nullptr;
  std::size_t stride = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One direction of a resampling: the source window [start, start + size), in source pixels and
// possibly fractional, is stretched over `out_size` output pixels, of which only
// [first, first + count) are produced.
struct ResampleAxis {
  double start = 0;
  double size = 0;
  std::uint32_t out_size = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// Where resampled pixels go: rows `stride` bytes apart.
struct RgbTarget {
  std::uint8_t* data = nullptr;
  std::size_t stride = 0;
};

// Separable Lanczos3 resampling, enlarging or reducing, into count_x × count_y pixels of
// `target`; filter taps that fall outside `source` repeat its edge pixels. A reduction by more
// than 2 first averages whole blocks of pixels, as common resizers do, so that its cost grows with
// the source's area rather than with the square of the ratio.
void resample_lanczos3(const RgbView& source, const ResampleAxis& x, const ResampleAxis& y,
                       RgbTarget target);

}  // namespace tavolux
