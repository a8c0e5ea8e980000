/*
 * Decides which cells can be drawn straight onto the page and paints the background around them.
 * The constructor computes the areas and overlaps once, indexed like the cells of the spec; after
 * that only the count of reserved bytes changes. The areas from areas_in_place serve as the holes
 * of fill_except, which leaves their bytes untouched because workers may be drawing there at the
 * same time.
 */
#include "render/cell_placement.h"

#include <algorithm>
#include <cstring>

namespace tavolux {
namespace {

// For each area, whether it shares a pixel with another one.
std::vector<char> overlapping(const std::vector<PageArea>& areas) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (!areas[i].empty()) order.push_back(i);
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return areas[a].x < areas[b].x; });
  std::vector<char> result(areas.size(), 0);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const PageArea& a = areas[order[i]];
    // Sorted by left edge, the areas after the first one that starts at or beyond a's right edge
    // cannot meet a either. Areas that only touch, such as 0 to 10 and one starting at 10, do not
    // overlap.
    for (std::size_t j = i + 1; j < order.size() && areas[order[j]].x < a.x + a.width; ++j) {
      const PageArea& b = areas[order[j]];
      if (b.y < a.y + a.height && a.y < b.y + b.height) result[order[i]] = result[order[j]] = 1;
    }
  }
  return result;
}

}  // namespace

CellPlacement::CellPlacement(const ExportSpec& spec, std::size_t max_aside_bytes)
    : max_aside_bytes_(max_aside_bytes) {
  for (const ExportCell& cell : spec.cells)
    areas_.push_back(page_area(cell, spec.width, spec.height));
  overlapping_ = overlapping(areas_);
}

bool CellPlacement::reserve_aside(std::size_t cell) {
  std::size_t bytes = std::size_t{areas_[cell].width} * areas_[cell].height * 3;
  std::size_t held = aside_bytes_.load();
  do {
    // The held bytes never exceed the allowance, so the subtraction cannot wrap; adding first
    // could. A failed exchange reloads `held`, and the test is made again with the new count.
    if (bytes > max_aside_bytes_ - held) return false;
  } while (!aside_bytes_.compare_exchange_weak(held, held + bytes));
  return true;
}

std::vector<PageArea> CellPlacement::areas_in_place() const {
  std::vector<PageArea> in_place;
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    if (!areas_[i].empty() && !overlapping_[i]) in_place.push_back(areas_[i]);
  }
  return in_place;
}

void fill_except(Raster& canvas, Rgb8 colour, std::vector<PageArea> holes) {
  std::vector<std::uint8_t> line(canvas.stride());
  for (std::size_t i = 0; i < line.size(); i += 3) {
    line[i] = colour.r;
    line[i + 1] = colour.g;
    line[i + 2] = colour.b;
  }
  std::sort(holes.begin(), holes.end(),
            [](const PageArea& a, const PageArea& b) { return a.y < b.y; });
  std::vector<PageArea> across;  // the holes in the current row, left to right
  std::size_t next = 0;
  for (std::uint32_t y = 0; y < canvas.height(); ++y) {
    std::size_t before = across.size();
    // Ended holes go before new ones come in: one may start in the very row where another above it
    // ended, and both together would overlap in `across`.
    std::erase_if(across, [y](const PageArea& a) { return y >= a.y + a.height; });
    bool changed = across.size() != before;
    for (; next < holes.size() && holes[next].y == y; ++next, changed = true)
      across.push_back(holes[next]);
    if (changed) {
      std::sort(across.begin(), across.end(),
                [](const PageArea& a, const PageArea& b) { return a.x < b.x; });
    }
    std::uint8_t* row = canvas.row(y);
    std::size_t x = 0;
    for (const PageArea& hole : across) {
      // The gap is unsigned, so it relies on holes sorted by x and not overlapping. In a row of 10
      // pixels with a hole at 2, 3 wide, pixels 0 to 1 and 5 to 9 are painted.
      std::memcpy(row + x * 3, line.data(), (hole.x - x) * 3);
      x = hole.x + hole.width;
    }
    std::memcpy(row + x * 3, line.data(), (canvas.width() - x) * 3);
  }
}

}  // namespace tavolux
