#pragma once

#include "base/raster.h"

namespace tavolux {

// The page drawn for the print system, with the resolution it was drawn at. The image module
// draws it; the program's print dialog takes it over.
struct PrintPage {
  Raster canvas;
  double dpi = 0;
};

}  // namespace tavolux
