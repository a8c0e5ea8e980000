#include "photo/decode_oriented.h"

#include "base/vips_runtime.h"
#include "photo/colour_profile.h"
#include "photo/orientation.h"
#include "photo/stored_photo.h"

namespace tavolux {

std::variant<UprightImage, std::string> decode_oriented(const std::string& path,
                                                        double max_shrink) {
  auto opened = open_stored_photo(
      path, [max_shrink](int, int) { return max_shrink; }, VIPS_ACCESS_SEQUENTIAL);
  if (auto* error = std::get_if<std::string>(&opened)) return std::move(*error);
  auto& photo = std::get<StoredPhoto>(opened);
  try {
    // Decoding now, not when the caller first reads pixels, so that a broken file fails here;
    // streamed straight into the one buffer that the turns read from.
    vips::VImage decoded = photo.image.copy_memory();
    return UprightImage{turn_upright(decoded, photo.orientation), photo.full_width,
                        photo.full_height};
  } catch (const vips::VError& e) {
    return "decode " + path + ": " + vips_failure_text(e);
  }
}

vips::VImage to_rgb8(vips::VImage image) {
  if (image.has_alpha())
    image = image.extract_band(0, vips::VImage::option()->set("n", image.bands() - 1));
  image = with_srgb_colours(image);
  if (vips_colourspace_issupported(image.get_image()) &&
      image.interpretation() != VIPS_INTERPRETATION_sRGB) {
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  }
  if (image.bands() < 3) {
    vips::VImage grey = image.extract_band(0);
    image = grey.bandjoin({grey, grey});
  } else if (image.bands() > 3) {
    image = image.extract_band(0, vips::VImage::option()->set("n", 3));
  }
  if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  return image;
}

}  // namespace tavolux
