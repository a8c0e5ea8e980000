#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/reply.h"

namespace tavolux {

// One detected face, as fractions of the upright photo's width and height.
struct FaceBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const FaceBox&) const = default;
};

// Everything the page keeps about one loaded photo.
struct PhotoMeta {
  std::string path;  // exactly as given
  std::string name;
  std::uint32_t width = 0;  // upright
  std::uint32_t height = 0;
  std::string thumb;  // JPEG data URL
  std::vector<FaceBox> faces;
  bool damaged = false;  // only part of the file could be read
  bool operator==(const PhotoMeta&) const = default;
};

Json to_json(const PhotoMeta& photo);

}  // namespace tavolux
