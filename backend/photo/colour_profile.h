#pragma once

#include <vips/vips8>

namespace tavolux {

// The photo's colours as sRGB numbers, as photo viewers show them: converted through the embedded
// ICC profile when the photo has a usable one; CMYK without one goes through libvips' standard
// CMYK profile; anything else is returned as it is and taken as sRGB, like a photo without a
// profile. A broken profile, or one made for other channels, counts as none. The result carries no
// profile, so nothing written from it is tagged.
vips::VImage with_srgb_colours(vips::VImage image);

}  // namespace tavolux
