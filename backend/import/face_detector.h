#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/raster.h"

namespace tavolux {

// One face found in a detection image, in that image's pixels (left and top may be negative).
struct DetectedFace {
  double left = 0, top = 0, width = 0, height = 0;
  float score = 0;  // 0 to 1
};

// Finds faces with a BlazeFace network: one pass over the whole image, plus passes over
// overlapping windows at full size so that faces down to about 24 pixels are found. Holds working
// buffers: one thread at a time.
class FaceDetector {
 public:
  ~FaceDetector();
  FaceDetector(FaceDetector&&) noexcept;
  FaceDetector& operator=(FaceDetector&&) noexcept;

  // Faces in an 8-bit RGB image of at most about 640 pixels a side, best score first.
  std::vector<DetectedFace> detect(const Raster& rgb);

 private:
  struct Network;
  explicit FaceDetector(std::unique_ptr<Network> network);
  std::vector<DetectedFace> find_faces(const Raster& rgb);
  friend std::variant<FaceDetector, std::string> make_detector(std::span<const std::uint8_t>);

  std::unique_ptr<Network> network_;
};

// A detector with the compiled-in model, or "face model: " and the reader's message.
std::variant<FaceDetector, std::string> make_detector();
// The same with the model bytes given.
std::variant<FaceDetector, std::string> make_detector(std::span<const std::uint8_t> model);

}  // namespace tavolux
