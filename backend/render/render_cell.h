#pragma once

#include <cstdint>

#include "base/raster.h"
#include "render/cell_source.h"
#include "render/export_spec.h"
#include "render/lanczos.h"

namespace tavolux {

// A rectangle of the page, in page pixels.
struct PageArea {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width == 0 || height == 0; }
};

// The part of the page that the cell's destination covers; empty when it lies off the page.
PageArea page_area(const ExportCell& cell, std::uint32_t page_width, std::uint32_t page_height);

// The largest reduction of the photo that still gives the cell as many pixels as its
// destination: how many source pixels fall on one destination pixel, at least 1. Cells wholly
// off the page need no pixels and put no limit on it (infinity).
double shrink_allowance(const ExportCell& cell, std::uint32_t full_width, std::uint32_t full_height,
                        std::uint32_t page_width, std::uint32_t page_height);

// Whether `source` has enough pixels for `cell`, given the allowance above.
bool covers(const CellSource& source, double allowance);

// Rotates, crops and resamples (Lanczos3) the cell's picture from its decoded source, writing
// only the part on the page: page_area's width × height pixels at `target`.
void render_cell(const ExportCell& cell, const CellSource& source, std::uint32_t page_width,
                 std::uint32_t page_height, RgbTarget target);

}  // namespace tavolux
