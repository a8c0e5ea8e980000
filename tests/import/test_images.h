#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <vips/vips8>

#include "import/photo_meta.h"
#include "shell/event_emitter.h"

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

// A width × height 8-bit sRGB image of one colour.
vips::VImage solid(int width, int height, const std::vector<double>& colour);

// A width × height grey image whose top-left quarter is red, so turns and mirrors can be told
// apart by where the red lands.
vips::VImage marked_image(int width, int height);

struct Rgb {
  double r, g, b;
};
// Average colour of the inner half of the quarter of `image` at (`right`, `bottom`).
Rgb quarter_colour(const vips::VImage& image, bool right, bool bottom);
Rgb average_colour(const vips::VImage& image);
bool is_red(const Rgb& c);

// Writes `image` as a JPEG whose EXIF orientation tag is `orientation`.
void save_jpeg_with_orientation(const vips::VImage& image, int orientation,
                                const std::string& path);

// An uncompressed 24-bit BMP, written byte by byte.
void save_bmp(const vips::VImage& image, const std::string& path);

// A PNG whose header claims width × height pixels, followed by a few bytes of image data.
void save_png_header_only(int width, int height, const std::string& path);

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// The image inside a "data:image/jpeg;base64," URL.
vips::VImage decode_data_url(const std::string& url);

// Collects events from any thread.
class RecordingEvents : public EventEmitter {
 public:
  void emit(const std::string& event, const Json& payload) override;
  std::vector<std::pair<std::string, Json>> all() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<std::string, Json>> events_;
};

}  // namespace tavolux::test
