#include "photo/colour_profile.h"

#include <cstddef>
#include <string_view>

#include "photo/srgb_profiles.h"

namespace tavolux {
namespace {

using vips::VImage;

bool has_profile(const VImage& image) {
  return image.get_typeof(VIPS_META_ICC_NAME) != 0;
}

// The colour space a profile for this image's channels must describe, as ICC headers name it.
std::string_view profile_space_for(const VImage& image) {
  switch (image.interpretation()) {
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB16:
      return image.bands() >= 3 ? "RGB " : "";
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
      return "GRAY";
    case VIPS_INTERPRETATION_CMYK:
      return image.bands() >= 4 ? "CMYK" : "";
    default:
      return "";
  }
}

// Whether the embedded profile describes the image's channels and lcms can read it. libvips'
// own check lets a grey profile through on a colour photo, which then comes out grey, so the
// header's colour space (bytes 16-19) is compared first.
bool has_usable_profile(const VImage& image) {
  if (!has_profile(image)) return false;
  std::size_t size = 0;
  const auto* data = static_cast<const char*>(image.get_blob(VIPS_META_ICC_NAME, &size));
  std::string_view space = profile_space_for(image);
  if (space.empty() || size < 20 || std::string_view(data + 16, 4) != space) return false;
  if (vips_icc_is_compatible_profile(image.get_image(), data, size)) return true;
  // lcms explains its refusal in libvips' error buffer, where the next failure would report it.
  vips_error_clear();
  return false;
}

// Most camera and phone photos carry an sRGB profile: converting through it would change no colour
// a viewer could see, and costs over half as much again as decoding the reduced photo.
bool profile_is_srgb_on_8bit_rgb(const VImage& image) {
  if (image.format() != VIPS_FORMAT_UCHAR || image.bands() != 3) return false;
  std::size_t size = 0;
  const auto* data = static_cast<const char*>(image.get_blob(VIPS_META_ICC_NAME, &size));
  return describes_srgb({data, size});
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
    if (profile_is_srgb_on_8bit_rgb(image)) return without_profile(image);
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
