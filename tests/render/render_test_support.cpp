/*
 * Makes test pictures, moves them between packed RGB bytes, files and libvips images, measures how
 * far two of them differ, and builds the JSON and command calls for the render tests. A test can
 * generate a picture, save it or embed it in a cell as base64, run a command on the page, then
 * decode the output and compare. Functions that take Pixels or encoded bytes to libvips start the
 * library first; those given a VImage rely on it running already.
 */
#include "render_test_support.h"

#include <glib.h>

#include <cstdlib>
#include <random>

#include "app/command_table.h"
#include "base/vips_runtime.h"
#include "file_bytes.h"
#include "photo/decode_oriented.h"

namespace tavolux::test {

using vips::VImage;

// The width is widened before multiplying, so the byte count is not worked out in int.
Pixels::Pixels(int w, int h, Rgb fill) : width(w), height(h), rgb(std::size_t(w) * h * 3) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) set(x, y, fill);
  }
}

// The position must lie inside the picture, as nothing checks it: an x equal to width lands on the
// first pixel of the next row.
Rgb Pixels::at(int x, int y) const {
  const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

void Pixels::set(int x, int y, Rgb c) {
  std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

Pixels numbered(int width, int height) {
  Pixels out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Values wrap at 256, but 13 and 29 are odd, so red repeats only after 256 columns and green
      // after 256 rows. Up to that size each pixel has its own colour, and a shifted, mirrored or
      // turned picture shows.
      out.set(x, y, {std::uint8_t(x * 13 + 7), std::uint8_t(y * 29 + 11), std::uint8_t(x * y + 3)});
    }
  }
  return out;
}

Pixels photo_like(int width, int height) {
  Pixels out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A disc of radius height / 4, centred a third of the way across, so that a left-right flip
      // changes the picture.
      bool inside = (x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) <
                    (height / 4) * (height / 4);
      // Outside the disc, red and green are smooth ramps while blue jumps between 128 and 228 in
      // blocks of 37 x 23, giving both soft and hard transitions.
      out.set(x, y,
              {std::uint8_t(255 * x / width), std::uint8_t(inside ? 40 : 255 * y / height),
               std::uint8_t(inside ? 220 : 128 + 100 * ((x / 37 + y / 23) % 2))});
    }
  }
  return out;
}

Pixels noise(int width, int height, unsigned seed) {
  Pixels out(width, height);
  // The standard fixes the output of mt19937, so a seed gives the same picture on every machine.
  std::mt19937 random(seed);
  for (auto& byte : out.rgb) byte = static_cast<std::uint8_t>(random());
  return out;
}

Pixels to_pixels(const Raster& raster) {
  Pixels out(int(raster.width()), int(raster.height()));
  // Copied as one block, which relies on the raster's rows lying next to each other without
  // padding.
  std::copy(raster.data(), raster.data() + raster.byte_size(), out.rgb.begin());
  return out;
}

Pixels pixels_of(VImage image) {
  // Alpha is dropped, not blended, and a grey band is repeated to make three, because the copy
  // below needs three bytes per pixel.
  if (image.bands() == 4) image = image.extract_band(0, VImage::option()->set("n", 3));
  if (image.bands() == 1) image = image.bandjoin({image, image});
  Pixels out(image.width(), image.height());
  std::size_t size = 0;
  // The cast clips instead of scaling: a value of 300 becomes 255. The memory returned belongs to
  // the caller and comes from GLib, hence g_free.
  void* data = image.cast(VIPS_FORMAT_UCHAR).write_to_memory(&size);
  std::copy_n(static_cast<std::uint8_t*>(data), size, out.rgb.begin());
  g_free(data);
  return out;
}

namespace {

// Raw memory says nothing about colour, so the image is marked as sRGB. Both callers keep the
// pixels alive until the image has been written.
VImage to_vips(const Pixels& pixels) {
  return VImage::new_from_memory(const_cast<std::uint8_t*>(pixels.rgb.data()), pixels.rgb.size(),
                                 pixels.width, pixels.height, 3, VIPS_FORMAT_UCHAR)
      .copy_memory()
      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

}  // namespace

Pixels decode_image(const std::vector<std::uint8_t>& bytes) {
  ensure_vips_started();
  return pixels_of(VImage::new_from_buffer(bytes.data(), bytes.size(), ""));
}

Pixels decode_file(const std::string& path) {
  std::string bytes = read_bytes(path);
  return decode_image({bytes.begin(), bytes.end()});
}

void save(const Pixels& pixels, const std::string& path, int jpeg_quality) {
  ensure_vips_started();
  VImage image = to_vips(pixels);
  // The quality counts only for names ending in .jpg; for others libvips picks the format from the
  // file name.
  if (path.ends_with(".jpg")) {
    image.jpegsave(path.c_str(), VImage::option()->set("Q", jpeg_quality));
  } else {
    image.write_to_file(path.c_str());
  }
}

std::string png_base64(const Pixels& pixels) {
  ensure_vips_started();
  return png_base64(to_vips(pixels));
}

std::string png_base64(const VImage& image) {
  // The blob owns the PNG bytes, so it is released only after the text has been made from them.
  // The text is a separate GLib allocation with its own g_free.
  VipsBlob* blob = image.pngsave_buffer();
  std::size_t size = 0;
  const void* data = vips_blob_get(blob, &size);
  gchar* text = g_base64_encode(static_cast<const guchar*>(data), size);
  std::string out = text;
  g_free(text);
  vips_area_unref(VIPS_AREA(blob));
  return out;
}

double mean_difference(const Pixels& a, const Pixels& b) {
  // Far above the largest real mean of 255, so pictures of different sizes fail a test's limit and
  // the loop never reads past the shorter one.
  if (a.rgb.size() != b.rgb.size()) return 1e9;
  double total = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) total += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return total / a.rgb.size();
}

int max_difference(const Pixels& a, const Pixels& b) {
  if (a.rgb.size() != b.rgb.size()) return 1000;
  int worst = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    worst = std::max(worst, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
  }
  return worst;
}

Json cell(const std::string& path, double sw, double sh, double dx, double dy, double dw,
          double dh) {
  // The source area starts at 0, 0, and neither rot nor data is set; tests add those where they
  // need them.
  return Json{{"path", path}, {"sx", 0},  {"sy", 0},  {"sw", sw}, {"sh", sh},
              {"dx", dx},     {"dy", dy}, {"dw", dw}, {"dh", dh}};
}

Json page(std::uint32_t width, std::uint32_t height, Json cells, const std::string& background,
          double dpi) {
  return Json{{"width", width},
              {"height", height},
              {"background", background},
              {"dpi", dpi},
              {"cells", std::move(cells)}};
}

Commands::Commands() : layer_(all_commands(), CommandContext{events_, no_data_dir}) {}

Reply Commands::call(const std::string& name, const Json& args) {
  // Through JSON text, as the page's calls arrive.
  return layer_.call_and_wait(name, Json::parse(args.dump()));
}

Reply Commands::preview(const Json& spec) {
  return call("preview_collage", Json{{"spec", spec}});
}

Reply Commands::export_page(const Json& spec, const std::string& path, const std::string& format,
                            int quality) {
  // The quality is sent for every format, PNG and PDF included.
  return call("export_collage",
              Json{{"spec", spec}, {"path", path}, {"format", format}, {"quality", quality}});
}

}  // namespace tavolux::test
