#pragma once

#include "base/bytes.h"

namespace tavolux {

// EXIF data (a little-endian TIFF structure, as WebP's EXIF chunk holds it) stating only the
// resolution: XResolution = YResolution = `dpi` with ResolutionUnit 2 (inches).
Bytes exif_resolution(double dpi);

}  // namespace tavolux
