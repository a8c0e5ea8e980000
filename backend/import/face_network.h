#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/raster.h"

namespace tavolux {

struct BlazeFaceWeights;

// One face found in an image, in that image's pixels (left and top may be negative).
struct DetectedFace {
  double left = 0, top = 0, width = 0, height = 0;
  float score = 0;  // 0 to 1
};

// The BlazeFace network (back-camera variant) run on an image of any size in one pass. The
// model is made for 256 × 256 tiles, but covering a photo with tiles that overlap enough passes
// its pixels through the network about twice. Holds the network's working buffers, sized for
// the largest image yet: one thread at a time.
class FaceNetwork {
 public:
  // The network of an ONNX model, or "face model: " and the reason it cannot be used.
  [[nodiscard]] static std::variant<FaceNetwork, std::string> load(
      std::span<const std::uint8_t> model);
  // The network of the compiled-in model, whose weights are read once per process.
  [[nodiscard]] static std::variant<FaceNetwork, std::string> load_embedded();

  ~FaceNetwork();
  FaceNetwork(FaceNetwork&&) noexcept;
  FaceNetwork& operator=(FaceNetwork&&) noexcept;

  // Upright faces scoring above the threshold in an 8-bit RGB image, in its pixels, in any
  // order.
  std::vector<DetectedFace> find(const Raster& rgb);

 private:
  struct State;
  using Weights = std::variant<std::shared_ptr<const BlazeFaceWeights>, std::string>;
  [[nodiscard]] static std::variant<FaceNetwork, std::string> with(const Weights& weights);
  explicit FaceNetwork(std::shared_ptr<const BlazeFaceWeights> weights);
  std::unique_ptr<State> state_;
};

}  // namespace tavolux
