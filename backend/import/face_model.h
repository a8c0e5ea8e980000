#pragma once

#include <cstdint>
#include <span>

namespace tavolux {

// The face-detection network (MediaPipe BlazeFace, back-camera variant, ONNX), compiled into the
// program at build time.
std::span<const std::uint8_t> embedded_face_model();

}  // namespace tavolux
