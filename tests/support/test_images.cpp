/*
 * Makes pictures of known colours with libvips, writes them as JPEG, BMP or PNG files, and
 * measures colours in a result. marked_image makes the top-left quarter red, quarter_colour
 * samples one quarter and is_red judges it, which together show which way up a picture came out.
 * The BMP and PNG writers build their bytes by hand and hand them to write_bytes.
 */
#include "test_images.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "file_bytes.h"

namespace tavolux::test {

using vips::VImage;

VImage solid(int width, int height, const std::vector<double>& colour) {
  int bands = static_cast<int>(colour.size());
  // Adding the colour yields floating-point pixels, hence the cast back to 8 bits; copy then
  // changes only the colour-space label.
  return (VImage::black(width, height, VImage::option()->set("bands", bands)) + colour)
      .cast(VIPS_FORMAT_UCHAR)
      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage marked_image(int width, int height) {
  return solid(width, height, {128, 128, 128})
      .insert(solid(std::max(1, width / 2), std::max(1, height / 2), {220, 20, 20}), 0, 0);
}

Rgb average_colour(const VImage& image) {
  auto mean = [&](int band) { return image.extract_band(band).avg(); };
  return {mean(0), mean(1), mean(2)};
}

// Averages only the middle of the quarter, away from its edges, where JPEG blurs colours together.
// For width 100 the right half is sampled from 50 + 12 = 62, 25 pixels wide.
Rgb quarter_colour(const VImage& image, bool right, bool bottom) {
  int w = image.width() / 2, h = image.height() / 2;
  return average_colour(image.extract_area((right ? w : 0) + w / 4, (bottom ? h : 0) + h / 4,
                                           std::max(1, w / 2), std::max(1, h / 2)));
}

bool is_red(const Rgb& c) {
  return c.r > 180 && c.g < 70 && c.b < 70;
}

void save_jpeg_with_orientation(const VImage& image, int orientation, const std::string& path) {
  // The tag is set on a copy, so the caller's image keeps its own metadata; the pixels are not
  // turned.
  VImage tagged = image.copy();
  tagged.set(VIPS_META_ORIENTATION, orientation);
  tagged.jpegsave(path.c_str(), VImage::option()->set("Q", 95));
}

namespace {

void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_be(std::string& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put_png_chunk(std::string& out, const std::string& type, const std::string& data) {
  // The length counts the data alone, while the checksum covers the type as well.
  put_be(out, static_cast<std::uint32_t>(data.size()));
  out += type + data;
  put_be(out, crc32(type + data));
}

}  // namespace

void save_bmp(const VImage& image, const std::string& path) {
  int width = image.width(), height = image.height();
  // BMP rows are padded to a multiple of four bytes: width 3 gives 9 bytes, rounded up to 12.
  int row_size = (width * 3 + 3) / 4 * 4;
  std::string bmp = "BM";
  put_le(bmp, 54 + row_size * height, 4);
  put_le(bmp, 0, 4);
  put_le(bmp, 54, 4);
  put_le(bmp, 40, 4);
  put_le(bmp, width, 4);
  put_le(bmp, height, 4);
  put_le(bmp, 1, 2);
  put_le(bmp, 24, 2);
  for (int i = 0; i < 6; ++i) put_le(bmp, 0, 4);
  std::size_t size = 0;
  auto* pixels = static_cast<unsigned char*>(image.write_to_memory(&size));
  for (int y = height - 1; y >= 0; --y) {  // bottom-up rows, BGR samples
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
      bmp.push_back(static_cast<char>(p[2]));
      bmp.push_back(static_cast<char>(p[1]));
      bmp.push_back(static_cast<char>(p[0]));
    }
    bmp.append(row_size - width * 3, '\0');
  }
  g_free(pixels);
  write_bytes(path, bmp);
}

void save_png_header_only(int width, int height, const std::string& path) {
  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  put_be(header, static_cast<std::uint32_t>(width));
  put_be(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  put_png_chunk(png, "IHDR", header);
  // The data chunk is the same whatever the size, so a header claiming huge dimensions still makes
  // a tiny file.
  put_png_chunk(png, "IDAT", std::string("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9));
  put_png_chunk(png, "IEND", "");
  write_bytes(path, png);
}

VImage decode_data_url(const std::string& url) {
  const std::string prefix = "data:image/jpeg;base64,";
  if (url.rfind(prefix, 0) != 0) throw std::runtime_error("not a JPEG data URL");
  gsize size = 0;
  guchar* bytes = g_base64_decode(url.c_str() + prefix.size(), &size);
  // libvips reads the buffer in place and decodes lazily, so copy_memory must finish the decoding
  // before the bytes are freed.
  VImage image = VImage::new_from_buffer(bytes, size, "").copy_memory();
  g_free(bytes);
  return image;
}

}  // namespace tavolux::test
