#pragma once

#include <filesystem>
#include <string>

#include <vips/vips8>

namespace tavolux::test {

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A width × height grey image whose top-left quarter is red, so turns and mirrors can be told
// apart by where the red lands.
vips::VImage marked_image(int width, int height);

// Average RGB of the quarter of `image` at (`right`, `bottom`).
struct Rgb {
  double r, g, b;
};
Rgb quarter_colour(const vips::VImage& image, bool right, bool bottom);
bool is_red(const Rgb& c);

// Writes `image` as a JPEG whose EXIF orientation tag is `orientation`.
void save_jpeg_with_orientation(vips::VImage image, int orientation, const std::string& path);

void write_file(const std::string& path, const std::string& bytes);

}  // namespace tavolux::test
