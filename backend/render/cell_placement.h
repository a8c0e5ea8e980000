#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "base/raster.h"
#include "render/export_spec.h"
#include "render/render_cell.h"

namespace tavolux {

// How the cells of a page reach it. A cell that overlaps no other is drawn straight onto the
// page, in any order. The others are drawn aside and pasted in cell order at the end, so that a
// later cell covers an earlier one whatever the timing, as long as their pictures fit the bytes
// allowed for them; the rest are left to be drawn onto the page at the end, in cell order.
class CellPlacement {
 public:
  CellPlacement(const ExportSpec& spec, std::size_t max_aside_bytes);

  // The part of the page the cell covers; empty when it lies off the page.
  const PageArea& area(std::size_t cell) const { return areas_[cell]; }
  // Whether the cell shares pixels with another one, and so cannot be drawn straight away.
  bool overlaps(std::size_t cell) const { return overlapping_[cell] != 0; }
  // Takes room for the cell's picture aside; false when the allowance is spent. Thread-safe.
  bool reserve_aside(std::size_t cell);
  // The areas of the cells drawn straight onto the page, which do not overlap.
  std::vector<PageArea> areas_in_place() const;

 private:
  std::vector<PageArea> areas_;
  std::vector<char> overlapping_;
  const std::size_t max_aside_bytes_;
  std::atomic<std::size_t> aside_bytes_{0};
};

// Paints `colour` over the whole canvas except inside `holes`, which do not overlap.
void fill_except(Raster& canvas, Rgb8 colour, std::vector<PageArea> holes);

}  // namespace tavolux
