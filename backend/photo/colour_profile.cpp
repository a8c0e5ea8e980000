#include "photo/colour_profile.h"

#include <cstddef>

namespace tavolux {
namespace {

using vips::VImage;

bool has_profile(const VImage& image) {
  return image.get_typeof(VIPS_META_ICC_NAME) != 0;
}

// Whether lcms can read the embedded profile and it describes the image's channels.
bool has_usable_profile(const VImage& image) {
  if (!has_profile(image)) return false;
  std::size_t size = 0;
  const void* data = image.get_blob(VIPS_META_ICC_NAME, &size);
  return vips_icc_is_compatible_profile(image.get_image(), data, size);
}

VImage without_profile(VImage image) {
  if (!has_profile(image)) return image;
  image = image.copy();
  image.remove(VIPS_META_ICC_NAME);
  return image;
}

}  // namespace

VImage with_srgb_colours(VImage image) {
  if (has_usable_profile(image)) {
    try {
      return without_profile(image.icc_transform("srgb", VImage::option()->set("embedded", true)));
    } catch (const vips::VError&) {
      // lcms refused the profile after all: the numbers are used as they are, as for no profile.
      vips_error_clear();
    }
  }
  image = without_profile(image);
  if (image.interpretation() != VIPS_INTERPRETATION_CMYK) return image;
  return without_profile(
      image.icc_transform("srgb", VImage::option()->set("input_profile", "cmyk")));
}

}  // namespace tavolux
