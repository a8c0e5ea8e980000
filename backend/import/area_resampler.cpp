#include "import/area_resampler.h"

#include <algorithm>
#include <cmath>

namespace tavolux {

// The fraction of output pixel `o`'s footprint that input pixel `i` covers (0 or less when apart).
double AreaResampler::covered_fraction(int o, int i, double footprint) {
  double start = o * footprint, end = (o + 1) * footprint;
  return (std::min(end, i + 1.0) - std::max(start, static_cast<double>(i))) / footprint;
}

// For each output column, the input columns under its footprint with the fraction of the
// footprint that each covers.
std::vector<std::vector<AreaResampler::Share>> AreaResampler::shares(int input, int output) {
  std::vector<std::vector<Share>> result(output);
  double footprint = static_cast<double>(input) / output;
  for (int o = 0; o < output; ++o) {
    int first = static_cast<int>(std::floor(o * footprint));
    int last = std::min(input - 1, static_cast<int>(std::ceil((o + 1) * footprint)) - 1);
    for (int i = first; i <= last; ++i) {
      double fraction = covered_fraction(o, i, footprint);
      if (fraction > 0) result[o].push_back({i, static_cast<float>(fraction)});
    }
  }
  return result;
}

AreaResampler::Groups AreaResampler::flattened(const std::vector<std::vector<Share>>& groups) {
  Groups flat;
  flat.first.push_back(0);
  for (const auto& group : groups) {
    flat.shares.insert(flat.shares.end(), group.begin(), group.end());
    flat.first.push_back(flat.shares.size());
  }
  return flat;
}

AreaResampler::AreaResampler(PixelSize input, PixelSize output, int bands)
    : input_(input),
      output_(output),
      bands_(bands),
      column_shares_(flattened(shares(input.width, output.width))),
      row_footprint_(static_cast<double>(input.height) / output.height),
      reduced_row_(static_cast<std::size_t>(output.width) * bands),
      // An input row reaches into 1 / row_footprint_ output rows, plus one for each end it cuts.
      open_rows_(std::min(output.height, output.height / std::max(1, input.height) + 2)),
      open_sums_(reduced_row_.size() * static_cast<std::size_t>(open_rows_), 0.0f),
      output_pixels_(reduced_row_.size() * static_cast<std::size_t>(output.height)) {}

float* AreaResampler::open_row(int output_row) {
  return open_sums_.data() +
         reduced_row_.size() * static_cast<std::size_t>(output_row % open_rows_);
}

// Rounds a complete output row half away from zero (the sums are never negative; exact in double
// for any float) and clears its sums for the row that takes its place.
void AreaResampler::finish_row(int output_row) {
  float* sums = open_row(output_row);
  std::transform(
      sums, sums + reduced_row_.size(),
      output_pixels_.data() + reduced_row_.size() * static_cast<std::size_t>(output_row),
      [](float v) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<double>(v) + 0.5, 0.0, 255.0));
      });
  std::fill_n(sums, reduced_row_.size(), 0.0f);
}

// One row reduced across: each output pixel's bands are the weighted sums of its input pixels'.
// The band count is a constant for the usual three, so that the compiler keeps the sums in
// registers.
template <int Bands>
void AreaResampler::reduce_across(const std::uint8_t* row) {
  const int n = Bands > 0 ? Bands : bands_;
  const Share* shares = column_shares_.shares.data();
  const std::size_t* first = column_shares_.first.data();
  float* out = reduced_row_.data();
  for (int x = 0; x < output_.width; ++x, out += n) {
    std::fill(out, out + n, 0.0f);
    for (std::size_t i = first[x]; i < first[x + 1]; ++i) {
      const std::uint8_t* in = row + static_cast<std::size_t>(shares[i].index) * n;
      for (int b = 0; b < n; ++b) out[b] += shares[i].weight * in[b];
    }
  }
}

void AreaResampler::add_row(const std::uint8_t* row) {
  if (next_row_ >= input_.height) return;
  if (bands_ == 3) {
    reduce_across<3>(row);
  } else {
    reduce_across<0>(row);
  }
  const std::size_t row_length = reduced_row_.size();
  const float* reduced = reduced_row_.data();
  // The output rows under this input row follow on from the last one's: the first is the one
  // whose footprint has not yet ended above this row. Worked out here rather than listed per
  // input row, which would cost memory in proportion to the input's height.
  // Rows above it are complete.
  while (covered_fraction(first_output_row_, next_row_, row_footprint_) <= 0 &&
         first_output_row_ + 1 < output_.height) {
    finish_row(first_output_row_++);
  }
  for (int o = first_output_row_; o < output_.height; ++o) {
    double fraction = covered_fraction(o, next_row_, row_footprint_);
    if (fraction <= 0) break;
    auto weight = static_cast<float>(fraction);
    float* sum = open_row(o);
    for (std::size_t k = 0; k < row_length; ++k) sum[k] += weight * reduced[k];
  }
  if (++next_row_ == input_.height) {
    for (int o = first_output_row_; o < output_.height; ++o) finish_row(o);
  }
}

void AreaResampler::write(std::uint8_t* out) const {
  std::copy(output_pixels_.begin(), output_pixels_.end(), out);
}

Raster resampled_rgb(const AreaResampler& resampler) {
  PixelSize size = resampler.output_size();
  Raster rgb(static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height));
  resampler.write(rgb.data());
  return rgb;
}

Raster area_resized(const Raster& picture, PixelSize size) {
  AreaResampler resampler({static_cast<int>(picture.width()), static_cast<int>(picture.height())},
                          size, 3);
  for (std::uint32_t y = 0; y < picture.height(); ++y) resampler.add_row(picture.row(y));
  return resampled_rgb(resampler);
}

}  // namespace tavolux
