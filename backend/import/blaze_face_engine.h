#pragma once

#include <memory>
#include <vector>

#include "import/blaze_face_kernels.h"
#include "import/blaze_face_weights.h"
#include "import/box_fit.h"

namespace tavolux {

// The network's outputs, cell by cell, row by row: per anchor one score (before the sigmoid) or
// BlazeFaceWeights::box_values box values.
struct BlazeFaceOutputs {
  std::vector<float> scores16, boxes16, scores32, boxes32;
};

// Runs BlazeFace on images of any size that divides into 32-pixel cells, block by block, each
// block's convolutions, residual and ReLU in one pass over its rows. Holds its working buffers,
// sized for the largest image yet: one thread at a time.
class BlazeFaceEngine {
 public:
  BlazeFaceEngine(std::shared_ptr<const BlazeFaceWeights> weights, const BlazeKernels& kernels);

  // `image` holds size.height rows of size.width pixels of 3 floats (RGB from -1 to 1).
  void run(const float* image, PixelSize size, BlazeFaceOutputs& outputs);

 private:
  struct Features {
    float* data;
    int width, height, channels;
  };
  Features block(const BlazeBlock& block, Features in, float* out);
  void head(const PointwiseWeights& head, Features in, int values, std::vector<float>& out);

  std::shared_ptr<const BlazeFaceWeights> weights_;
  const BlazeKernels* kernels_;
  std::vector<float> first_, second_;      // the features, in turns
  std::vector<float> depthwise_, pooled_;  // one row of the depthwise convolution and pooling
  std::vector<float> head_;
};

}  // namespace tavolux
