#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavolux::bench {

// A set of generated camera photos of one size, all the same file size class.
struct PhotoSet {
  std::string label;  // "12 MP", "24 MP"
  int width = 0, height = 0;
  std::vector<std::string> distinct;  // the differing photos, for per-step figures
  std::vector<std::string> all;       // `count` photos, copies of the distinct ones
};

// `count` JPEGs of width × height with camera-like detail (a real group photo enlarged, with
// sensor-like noise), half of them stored sideways with an orientation tag, as cameras do.
// Needs ImageMagick's convert and exiftool.
PhotoSet make_photo_set(const std::filesystem::path& dir, int width, int height, int count);

}  // namespace tavolux::bench
