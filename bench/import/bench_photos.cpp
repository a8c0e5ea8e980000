/*
 * Makes the JPEGs the import benchmark reads. ImageMagick's convert stretches one sample picture
 * to the wanted size and adds noise, seeded differently for each of a few base photos, and plain
 * file copies of those fill the set up to the requested count. The tools run through the shell one
 * after the other, and a non-zero status throws.
 */
#include "bench_photos.h"

#include <cstdlib>
#include <stdexcept>

namespace tavolux::bench {
namespace {

constexpr int distinct_photos = 4;

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

PhotoSet make_photo_set(const std::filesystem::path& dir, int width, int height, int count) {
  // Rounds to the nearest megapixel: 4000 × 3000 gives 12,500,000 / 1,000,000 = 12.
  PhotoSet set{
      std::to_string((width * height + 500'000) / 1'000'000) + " MP", width, height, {}, {}};
  std::string source = std::string(SHARED_FACES_DIR) + "/sample1.jpg";
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  for (int i = 0; i < distinct_photos; ++i) {
    std::string path = (dir / (size + "-distinct" + std::to_string(i) + ".jpg")).string();
    bool sideways = i % 2 == 1;
    std::string command = "convert '";
    command += source;
    command += "' -resize ";
    command += size;
    command += "! -seed ";
    command += std::to_string(i + 1);
    command += " -attenuate 0.4 +noise Gaussian ";
    command += sideways ? "-rotate -90 " : "";
    command += "-quality 92 '" + path + "'";
    run(command);
    // Tag 6 asks a reader to turn the picture 90° clockwise, which undoes the -90 rotation above.
    if (sideways) run("exiftool -q -n -Orientation=6 -overwrite_original '" + path + "'");
    set.distinct.push_back(path);
  }
  for (int i = 0; i < count; ++i) {
    std::string path = (dir / (size + "-photo" + std::to_string(i) + ".jpg")).string();
    // copy_file refuses to overwrite, so `dir` must not already hold photos of this size.
    std::filesystem::copy_file(set.distinct[i % distinct_photos], path);
    set.all.push_back(path);
  }
  return set;
}

}  // namespace tavolux::bench
