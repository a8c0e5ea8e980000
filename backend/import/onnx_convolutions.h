#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tavolux {

// A constant 32-bit float tensor of an ONNX model.
struct OnnxTensor {
  std::vector<std::int64_t> dims;
  std::vector<float> values;
};

// A Conv node's constant weights (outputs × inputs per group × kernel rows × kernel columns) and
// bias.
struct OnnxConvolution {
  OnnxTensor weights;
  std::optional<OnnxTensor> bias;
};

// The Conv nodes of an ONNX model's graph in the order it lists them, or why they cannot be read:
// a damaged file, no graph, or weights that are not constant 32-bit floats.
[[nodiscard]] std::variant<std::vector<OnnxConvolution>, std::string> read_onnx_convolutions(
    std::span<const std::uint8_t> model);

}  // namespace tavolux
