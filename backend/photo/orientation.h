#pragma once

#include <vips/vips8>

namespace tavolux {

// The EXIF orientation a decoder found in the file, 1-8; 1 when it has none or a wrong one.
int orientation_of(const vips::VImage& image);

// Whether EXIF orientation `orientation` exchanges width and height.
bool swaps_sides(int orientation);

// Applies the mirroring and quarter turns that make a stored image with `orientation` upright.
vips::VImage turn_upright(const vips::VImage& image, int orientation);

}  // namespace tavolux
