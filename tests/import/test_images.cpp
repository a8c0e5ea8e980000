/*
 * Test helpers for temporary directories, marked images and files. marked_image paints one quarter
 * red, and quarter_colour with is_red finds where that quarter lies after an import has turned or
 * resized the picture.
 */
#include "test_images.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace tavolux::test {

using vips::VImage;

TempDir::TempDir() {
  std::random_device random;
  // Two random numbers in the name keep test processes running side by side out of each other's
  // directories.
  path_ = std::filesystem::temp_directory_path() /
          ("tavolux-import-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code doesn't throw for file system errors, which in a destructor
  // would end the program.
  std::filesystem::remove_all(path_, ignored);
}

VImage marked_image(int width, int height) {
  VImage grey = VImage::black(width, height, VImage::option()->set("bands", 3)) + 128;
  VImage red = VImage::black(width / 2, height / 2, VImage::option()->set("bands", 3)) +
               std::vector<double>{220, 20, 20};
  // Adding constants made the pixels floating point, and black() marks three bands as generic, so
  // both the 8-bit format and the sRGB meaning are set again.
  return grey.insert(red, 0, 0)
      .cast(VIPS_FORMAT_UCHAR)
      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

Rgb quarter_colour(const VImage& image, bool right, bool bottom) {
  int w = image.width() / 2, h = image.height() / 2;
  // The inner half of the quarter, away from edges that compression or resampling blur.
  VImage part = image.extract_area((right ? w : 0) + w / 4, (bottom ? h : 0) + h / 4,
                                   std::max(1, w / 2), std::max(1, h / 2));
  auto mean = [&](int band) { return part.extract_band(band).avg(); };
  return {mean(0), mean(1), mean(2)};
}

bool is_red(const Rgb& c) {
  // Leaves room around the painted 220, 20, 20 for JPEG loss, while the grey of 128 fails on all
  // three bands.
  return c.r > 180 && c.g < 70 && c.b < 70;
}

void save_jpeg_with_orientation(VImage image, int orientation, const std::string& path) {
  // A VImage is a handle to a shared image, so the tag is set on a copy to leave the caller's
  // metadata alone.
  VImage tagged = image.copy();
  tagged.set(VIPS_META_ORIENTATION, orientation);
  tagged.jpegsave(path.c_str(), VImage::option()->set("Q", 95));
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace tavolux::test
