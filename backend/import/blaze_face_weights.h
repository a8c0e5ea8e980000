#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tavolux {

// A 1 × 1 convolution: `weights` holds inputs × outputs values, the outputs of one input side by
// side; `outputs` is a whole number of vector lanes (8), any extra outputs having zero weights.
struct PointwiseWeights {
  int inputs = 0, outputs = 0;
  std::vector<float> weights;
  std::vector<float> bias;
};

// A BlazeFace block: a 3 × 3 depthwise convolution (9 × inputs weights, one tap's channels side
// by side), a pointwise one, the block's input added back (max-pooled when the block halves the
// size, with zeros for channels it adds) unless `residual` is false, then ReLU.
struct BlazeBlock {
  int stride = 1;
  bool residual = true;
  std::vector<float> depthwise;
  PointwiseWeights pointwise;
};

// The weights of the BlazeFace network (back-camera variant), laid out for the inference code.
struct BlazeFaceWeights {
  static constexpr int stem_outputs = 24;
  // The 5 × 5 stride-2 convolution of the RGB input: per row and column of the kernel, per input
  // channel, the stem_outputs weights side by side.
  std::vector<float> stem;
  std::vector<float> stem_bias;
  std::vector<BlazeBlock> blocks;
  // The heads: scores (one per anchor) and boxes (16 values per anchor) on the features at 16
  // input pixels per cell (the input of the last block) and at 32 (its output).
  PointwiseWeights scores16, boxes16, scores32, boxes32;
  static constexpr int anchors16 = 2, anchors32 = 6, box_values = 16;
};

// The weights of an ONNX BlazeFace model, or the reason it is not that network.
[[nodiscard]] std::variant<BlazeFaceWeights, std::string> read_blaze_face_weights(
    std::span<const std::uint8_t> model);

}  // namespace tavolux
