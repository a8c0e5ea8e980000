/*
 * Decodes a photo file into upright 8-bit RGB. decode_upright_rgb8 opens it for sequential
 * reading, lets to_rgb8 set up the colour conversion and copies the rows to their upright places
 * in a raster; decode_oriented wraps that raster as a libvips image without copying it. Failures
 * from libvips come back as text, not as exceptions.
 */
#include "photo/decode_oriented.h"

#include <memory>

#include "base/vips_runtime.h"
#include "photo/colour_profile.h"
#include "photo/orientation.h"
#include "photo/stored_photo.h"
#include "photo/upright_rows.h"

namespace tavolux {
namespace {

// Runs when the image made in decode_oriented closes, and deletes the raster that was released to
// it.
void free_raster(VipsImage* /*image*/, gpointer raster) {
  delete static_cast<Raster*>(raster);
}

}  // namespace

std::variant<UprightRgb8, std::string> decode_upright_rgb8(const std::string& path,
                                                           double max_shrink,
                                                           std::size_t max_bytes) {
  auto opened = open_stored_photo(path, [max_shrink](int, int) { return max_shrink; },
                                  VIPS_ACCESS_SEQUENTIAL, {max_bytes, 3});
  if (auto* error = std::get_if<std::string>(&opened)) return std::move(*error);
  auto& photo = std::get<StoredPhoto>(opened);
  try {
    // libvips works lazily: much of the decoding happens only while copy_rows_upright pulls rows,
    // so that call has to stay inside the try as well.
    vips::VImage rgb = to_rgb8(photo.image);
    bool swap = swaps_sides(photo.orientation);
    // A photo on its side swaps its measures: 400 × 300 stored pixels need a raster 300 wide and
    // 400 high.
    UprightRgb8 upright{Raster(static_cast<std::uint32_t>(swap ? rgb.height() : rgb.width()),
                               static_cast<std::uint32_t>(swap ? rgb.width() : rgb.height())),
                        photo.full_width, photo.full_height};
    copy_rows_upright(rgb, photo.orientation, upright.pixels);
    return upright;
  } catch (const vips::VError& e) {
    return "decode " + path + ": " + vips_failure_text(e);
  }
}

std::variant<UprightImage, std::string> decode_oriented(const std::string& path,
                                                        double max_shrink) {
  auto decoded = decode_upright_rgb8(path, max_shrink);
  if (auto* error = std::get_if<std::string>(&decoded)) return std::move(*error);
  auto& upright = std::get<UprightRgb8>(decoded);
  // On the heap because libvips keeps only a pointer to the pixels, which must outlive this
  // function.
  auto pixels = std::make_unique<Raster>(std::move(upright.pixels));
  VipsImage* image = vips_image_new_from_memory(
      pixels->data(), pixels->byte_size(), static_cast<int>(pixels->width()),
      static_cast<int>(pixels->height()), 3, VIPS_FORMAT_UCHAR);
  // The unique_ptr still owns the pixels here, so this return frees them.
  if (!image) return "decode " + path + ": " + vips_failure_text(vips::VError());
  // The image borrows the pixels and frees them when it closes.
  g_signal_connect(image, "postclose", G_CALLBACK(free_raster), pixels.release());
  // Raw memory says nothing about colour, so later operations have to be told that it is sRGB.
  image->Type = VIPS_INTERPRETATION_sRGB;
  return UprightImage{vips::VImage(image), upright.full_width, upright.full_height};
}

// The order matters: alpha goes first so that it is not taken for a colour, the profile is applied
// while the original channels are still there, and the band count and format are settled last.
vips::VImage to_rgb8(vips::VImage image) {
  if (image.has_alpha())
    image = image.extract_band(0, vips::VImage::option()->set("n", image.bands() - 1));
  image = with_srgb_colours(image);
  if (vips_colourspace_issupported(image.get_image()) &&
      image.interpretation() != VIPS_INTERPRETATION_sRGB) {
    // This also scales 16-bit values, 32768 becoming 128, where the cast at the end would only
    // clip them to 255.
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  }
  if (image.bands() < 3) {
    // With one or two bands the first is repeated: 90 becomes (90, 90, 90).
    vips::VImage grey = image.extract_band(0);
    image = grey.bandjoin({grey, grey});
  } else if (image.bands() > 3) {
    image = image.extract_band(0, vips::VImage::option()->set("n", 3));
  }
  if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  return image;
}

}  // namespace tavolux
