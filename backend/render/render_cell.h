#pragma once

#include <cstdint>

#include "render/cell_source.h"
#include "render/export_spec.h"
#include "render/raster.h"

namespace tavolux {

// A rendered cell: the part of its picture that lies on the page, and where it goes.
struct PlacedImage {
  std::int64_t x = 0;
  std::int64_t y = 0;
  Raster picture;  // empty when nothing of the cell lies on the page
};

// The largest reduction of the photo that still gives the cell as many pixels as its
// destination: how many source pixels fall on one destination pixel, at least 1. Cells wholly
// off the page need no pixels and put no limit on it (infinity).
double shrink_allowance(const ExportCell& cell, std::uint32_t full_width, std::uint32_t full_height,
                        std::uint32_t page_width, std::uint32_t page_height);

// Whether `source` has enough pixels for `cell`, given the allowance above.
bool covers(const CellSource& source, double allowance);

// Rotates, crops and resamples (Lanczos3) the cell's picture from its decoded source, producing
// only the part that lies on the page.
PlacedImage render_cell(const ExportCell& cell, const CellSource& source, std::uint32_t page_width,
                        std::uint32_t page_height);

}  // namespace tavolux
