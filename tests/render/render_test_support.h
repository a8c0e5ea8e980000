#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vips/vips8>

#include "base/raster.h"
#include "commands/command_layer.h"
#include "window_stand_ins.h"

namespace tavolux::test {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A small RGB picture for building test images and reading results back.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Pixels() = default;
  Pixels(int w, int h, Rgb fill = {});
  Rgb at(int x, int y) const;
  void set(int x, int y, Rgb c);
};

// Every pixel a different colour, so moved, turned or mirrored pictures are told apart.
Pixels numbered(int width, int height);
// Smooth colour ramps with a few hard edges, like a photo without its noise.
Pixels photo_like(int width, int height);
// Random bytes: does not compress.
Pixels noise(int width, int height, unsigned seed);

Pixels to_pixels(const Raster& raster);
// An 8-bit picture as libvips holds it; alpha is dropped and grey spread over three channels.
Pixels pixels_of(vips::VImage image);
// Decodes PNG, JPEG or WebP bytes (or a file) with libvips, independently of the code under test.
Pixels decode_image(const std::vector<std::uint8_t>& bytes);
Pixels decode_file(const std::string& path);

void save(const Pixels& pixels, const std::string& path, int jpeg_quality = 95);
// The picture as a PNG file, in base64.
std::string png_base64(const Pixels& pixels);
std::string png_base64(const vips::VImage& image);

double mean_difference(const Pixels& a, const Pixels& b);
int max_difference(const Pixels& a, const Pixels& b);

// A cell showing the whole of a `sw` × `sh` source in the destination rectangle.
Json cell(const std::string& path, double sw, double sh, double dx, double dy, double dw,
          double dh);
Json page(std::uint32_t width, std::uint32_t height, Json cells,
          const std::string& background = "#ffffff", double dpi = 300);

// The program's command table, called as the window calls it.
class Commands {
 public:
  Commands();
  Reply preview(const Json& spec);
  Reply export_page(const Json& spec, const std::string& path, const std::string& format,
                    int quality = 90);
  Reply call(const std::string& name, const Json& args);
  RecordingEvents& events() { return events_; }

 private:
  RecordingEvents events_;
  CommandLayer layer_;
};

}  // namespace tavolux::test
