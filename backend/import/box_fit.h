#pragma once

#include <cstdint>
#include <vector>

namespace tavolux {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The size of an image fitted into a box, keeping its proportions; small images are enlarged.
// Each side is rounded half away from zero and never falls below 1.
PixelSize fit_into_box(PixelSize image, PixelSize box);

// An 8-bit image with interleaved samples, rows without padding.
struct PixelBuffer {
  PixelSize size;
  int bands = 0;
  std::vector<std::uint8_t> samples;
};

// Resamples a stream of rows to another size by area averaging: every output pixel is the mean of
// the input area under its footprint, counting fractions of pixels where the footprint cuts them
// (so enlarging repeats pixels and blends only across their borders). Rows go in top to bottom.
class AreaResampler {
 public:
  AreaResampler(PixelSize input, PixelSize output, int bands);

  void add_row(const std::uint8_t* row);
  // The output; valid once every input row has been added.
  PixelBuffer result() const;

 private:
  struct Share {
    int index;  // input pixel (across) or output row (down)
    float weight;
  };
  static std::vector<std::vector<Share>> shares(int input, int output);

  PixelSize input_, output_;
  int bands_;
  std::vector<std::vector<Share>> column_shares_;  // per output column: input columns
  std::vector<std::vector<Share>> row_shares_;     // per input row: output rows
  std::vector<float> reduced_row_;
  std::vector<float> sums_;
  int next_row_ = 0;
};

}  // namespace tavolux
