#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "import/blaze_face_engine.h"
#include "import/onnx_convolutions.h"

namespace tavolux::test {

// BlazeFace run layer by layer by OpenCV's network module, as a reference for our own inference:
// the model's fixed output reshapes and constant channel pads are made to follow the input's
// size.
class OpenCvBlazeFace {
 public:
  explicit OpenCvBlazeFace(std::span<const std::uint8_t> model);
  ~OpenCvBlazeFace();

  // The outputs of BlazeFaceEngine::run for `image`, `size.height` rows of `size.width` pixels
  // of 3 floats from -1 to 1.
  BlazeFaceOutputs run(const float* image, PixelSize size);

 private:
  struct Net;
  std::unique_ptr<Net> net_;
};

// The model's convolutions as OpenCV's ONNX importer reads them, in its layer order.
std::vector<OnnxConvolution> opencv_convolutions(std::span<const std::uint8_t> model);

}  // namespace tavolux::test
