#include "import/area_resampler.h"

#include <algorithm>
#include <cmath>

namespace tavolux {

// For each output pixel, the input pixels under its footprint with the fraction of the footprint
// that each covers. The output list is transposed for rows (see constructor).
std::vector<std::vector<AreaResampler::Share>> AreaResampler::shares(int input, int output) {
  std::vector<std::vector<Share>> result(output);
  double footprint = static_cast<double>(input) / output;
  for (int o = 0; o < output; ++o) {
    double start = o * footprint, end = (o + 1) * footprint;
    int first = static_cast<int>(std::floor(start));
    int last = std::min(input - 1, static_cast<int>(std::ceil(end)) - 1);
    for (int i = first; i <= last; ++i) {
      double covered = std::min(end, i + 1.0) - std::max(start, static_cast<double>(i));
      if (covered > 0) result[o].push_back({i, static_cast<float>(covered / footprint)});
    }
  }
  return result;
}

AreaResampler::AreaResampler(PixelSize input, PixelSize output, int bands)
    : input_(input),
      output_(output),
      bands_(bands),
      column_shares_(shares(input.width, output.width)),
      row_shares_(input.height),
      reduced_row_(static_cast<std::size_t>(output.width) * bands),
      sums_(static_cast<std::size_t>(output.width) * output.height * bands, 0.0f) {
  auto per_output_row = shares(input.height, output.height);
  for (int o = 0; o < output.height; ++o) {
    for (const Share& s : per_output_row[o]) row_shares_[s.index].push_back({o, s.weight});
  }
}

void AreaResampler::add_row(const std::uint8_t* row) {
  if (next_row_ >= input_.height) return;
  for (int x = 0; x < output_.width; ++x) {
    float* out = &reduced_row_[static_cast<std::size_t>(x) * bands_];
    std::fill(out, out + bands_, 0.0f);
    for (const Share& s : column_shares_[x]) {
      const std::uint8_t* in = row + static_cast<std::size_t>(s.index) * bands_;
      for (int b = 0; b < bands_; ++b) out[b] += s.weight * in[b];
    }
  }
  const std::size_t row_length = reduced_row_.size();
  for (const Share& s : row_shares_[next_row_]) {
    float* sum = &sums_[static_cast<std::size_t>(s.index) * row_length];
    for (std::size_t k = 0; k < row_length; ++k) sum[k] += s.weight * reduced_row_[k];
  }
  ++next_row_;
}

void AreaResampler::write(std::uint8_t* out) const {
  std::transform(sums_.begin(), sums_.end(), out, [](float v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  });
}

Raster resampled_rgb(const AreaResampler& resampler) {
  PixelSize size = resampler.output_size();
  Raster rgb(static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height));
  resampler.write(rgb.data());
  return rgb;
}

}  // namespace tavolux
