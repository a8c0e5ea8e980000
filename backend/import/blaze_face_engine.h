#pragma once

#include <array>
#include <climits>
#include <memory>
#include <span>
#include <vector>

#include "base/raster.h"
#include "import/blaze_face_kernels.h"
#include "import/blaze_face_weights.h"
#include "import/box_fit.h"

namespace tavolux {

// The network's outputs, cell by cell, row by row: per anchor one score (before the sigmoid) or
// BlazeFaceWeights::box_values box values.
struct BlazeFaceOutputs {
  std::vector<float> scores16, boxes16, scores32, boxes32;
};

// Which input row each of the stem's five row slots holds.
using StemRowsHeld = std::array<int, 5>;
constexpr int stem_row_unset = INT_MIN;

// Runs BlazeFace on images of any size, padded with black to whole 32-pixel cells, level by level
// (the blocks at one size), all blocks of a level row by row together, each block's convolutions,
// residual and ReLU in one pass over a row. Holds its working buffers, sized for the largest
// image yet: one thread at a time.
class BlazeFaceEngine {
 public:
  BlazeFaceEngine(std::shared_ptr<const BlazeFaceWeights> weights, const BlazeKernels& kernels);

  // Runs the network on an 8-bit RGB image padded to `padded` (whole cells, at least the
  // image's size).
  void run(const Raster& rgb, PixelSize padded, BlazeFaceOutputs& outputs);

 private:
  struct Features {
    float* data;
    int width, height, channels;
  };
  // Runs a level: `first_row(y, out)` makes its first features row by row (`size` gives their
  // size), then `blocks` follow; the result goes to `out`.
  template <class FirstRow>
  Features level(const FirstRow& first_row, Features size, std::span<const BlazeBlock> blocks,
                 float* out);
  // One row of a block that halves the size.
  void halving_row(const BlazeBlock& block, Features in, int y, float* out);
  void head(const PointwiseWeights& head, Features in, int values, std::vector<float>& out);

  std::shared_ptr<const BlazeFaceWeights> weights_;
  const BlazeKernels* kernels_;
  std::vector<float> first_, second_;            // the features at the end of a level, in turns
  std::vector<float> rings_;                     // the rows of a level's blocks
  std::vector<float> stem_rows_, stem_patches_;  // the stem's input rows and patches
  StemRowsHeld stem_rows_held_{};
  // One row of a depthwise convolution, and of one halving the size and its pooling.
  std::vector<float> depthwise_, halving_depthwise_, pooled_;
  std::vector<float> head_;
};

}  // namespace tavolux
