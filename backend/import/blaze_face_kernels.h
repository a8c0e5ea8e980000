#pragma once

namespace tavolux {

// The inner loops of BlazeFace, row by row, on images stored pixel by pixel with their channels
// side by side (channel counts are whole vectors of 8 floats). One set is compiled for x86-64
// processors with AVX2 and FMA, one for any processor.
struct BlazeKernels {
  // A 3 × 3 depthwise convolution of one row with its neighbours (null outside the image).
  void (*depthwise_row)(const float* above, const float* row, const float* below, int width,
                        int channels, const float* weights, float* out);
  // The same at stride 2: `width` / 2 outputs from rows 2y, 2y + 1 and 2y + 2 (null below the
  // image), zero beyond the right edge.
  void (*depthwise_halving_row)(const float* top, const float* middle, const float* bottom,
                                int width, int channels, const float* weights, float* out);
  // The 2 × 2 maximum of two rows, `width` / 2 outputs.
  void (*max_pool_row)(const float* top, const float* bottom, int width, int channels, float* out);
  // A 1 × 1 convolution of `pixels` pixels plus bias, plus `residual` (its `residual_channels`
  // first channels, any further ones none) when given, then ReLU when asked.
  void (*pointwise)(const float* in, int pixels, int inputs, int outputs, const float* weights,
                    const float* bias, const float* residual, int residual_channels, bool relu,
                    float* out);
};

// The fastest set this processor runs.
const BlazeKernels& blaze_kernels();
// The set for any processor.
const BlazeKernels& portable_blaze_kernels();

}  // namespace tavolux
