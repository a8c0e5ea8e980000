#pragma once

#include <string>
#include <vector>

#include <vips/vips8>

namespace tavolux::test {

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

// The image inside a "data:image/jpeg;base64," URL.
vips::VImage decode_data_url(const std::string& url);

}  // namespace tavolux::test
