#pragma once

#include <cstdint>
#include <vector>

#include "base/raster.h"
#include "import/box_fit.h"

namespace tavolux {

// Resamples a stream of rows to another size by area averaging: every output pixel is the mean of
// the input area under its footprint, counting fractions of pixels where the footprint cuts them
// (so enlarging repeats pixels and blends only across their borders). Rows go in top to bottom.
// Only the output rows that input rows are still adding to are summed in floats; each is rounded
// to 8 bits as soon as it is complete, so the output costs a byte per sample.
class AreaResampler {
 public:
  AreaResampler(PixelSize input, PixelSize output, int bands);

  void add_row(const std::uint8_t* row);
  // Writes the output (width × height × bands samples) to `out`; valid once every input row has
  // been added.
  void write(std::uint8_t* out) const;
  PixelSize output_size() const { return output_; }
  int bands() const { return bands_; }

 private:
  struct Share {
    int index;  // input column
    float weight;
  };
  // Shares listed one group after another in one array, which the inner loops read in order:
  // group g is shares[first[g]] to shares[first[g + 1] - 1].
  struct Groups {
    std::vector<Share> shares;
    std::vector<std::size_t> first;
  };
  static double covered_fraction(int o, int i, double footprint);
  static std::vector<std::vector<Share>> shares(int input, int output);
  static Groups flattened(const std::vector<std::vector<Share>>& groups);
  template <int Bands>
  void reduce_across(const std::uint8_t* row);
  float* open_row(int output_row);
  void finish_row(int output_row);

  PixelSize input_, output_;
  int bands_;
  Groups column_shares_;      // per output column: input columns
  double row_footprint_;      // input rows per output row
  int first_output_row_ = 0;  // the first output row under the next input row
  std::vector<float> reduced_row_;
  int open_rows_;                 // output rows that one input row can add to at most
  std::vector<float> open_sums_;  // their sums, row o at o % open_rows_
  std::vector<std::uint8_t> output_pixels_;
  int next_row_ = 0;
};

// The output of a three-band resampler as an RGB picture.
Raster resampled_rgb(const AreaResampler& resampler);

// An RGB picture area-averaged to `size`.
Raster area_resized(const Raster& picture, PixelSize size);

}  // namespace tavolux
