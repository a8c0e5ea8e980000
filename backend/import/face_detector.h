#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/raster.h"
#include "import/face_network.h"

namespace tavolux {

// Finds faces with a BlazeFace network in two passes: the whole image at the network's own size
// for the larger faces, and at full size for faces down to about 24 pixels. A face large enough
// for both passes that only one of them sees must score high; a smaller one must be found again
// in its surroundings enlarged.
// Holds working buffers: one thread at a time.
class FaceDetector {
 public:
  explicit FaceDetector(FaceNetwork network);

  // Faces in an 8-bit RGB image of at most about 640 pixels a side, best score first.
  // `fitted_to_network`, when given, is that image already area-averaged into the network's
  // 256 × 256 (the import's small working copy is): the large-face pass then takes it rather than
  // reducing the image again.
  std::vector<DetectedFace> detect(const Raster& rgb, const Raster* fitted_to_network = nullptr);

 private:
  FaceNetwork network_;
};

// A detector with the compiled-in model, or "face model: " and the reader's message.
[[nodiscard]] std::variant<FaceDetector, std::string> make_detector();
// The same with the model bytes given.
[[nodiscard]] std::variant<FaceDetector, std::string> make_detector(
    std::span<const std::uint8_t> model);

}  // namespace tavolux
