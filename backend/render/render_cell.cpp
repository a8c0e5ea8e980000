/*
 * Works out which part of the page a cell covers, how far its photo may be reduced, and draws the
 * cell from a decoded photo that may be smaller than the full one. The crop is found in full-size
 * pixels of the turned photo, then scaled to a window in decoded pixels. Quarter turns copy only
 * that window, while an unturned photo is read in place. The resampler then fills just the visible
 * pixels of the destination.
 */
#include "render/render_cell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "render/cell_geometry.h"
#include "render/lanczos.h"

namespace tavolux {
namespace {

struct Window {
  double start = 0, size = 0;        // in decoded pixels
  std::uint32_t first = 0, end = 0;  // the decoded pixels the window touches
};

// Scales a crop side to decoded pixels and finds the whole pixels it touches. Offset 101, length
// 50 and scale 0.5 give start 50.5 and size 25, so pixels 50 up to but excluding 76. `limit` must
// be at least 1, or `limit - 1` wraps round.
Window window_of(std::uint32_t offset, std::uint32_t length, double scale, std::uint32_t limit) {
  Window w;
  w.start = offset * scale;
  w.size = length * scale;
  w.first = std::min(static_cast<std::uint32_t>(std::floor(w.start)), limit - 1);
  // The 1e-9 stops a rounding error just above a whole number from adding a pixel. The lower bound
  // keeps at least one pixel in the window.
  w.end = std::clamp(static_cast<std::uint32_t>(std::ceil(w.start + w.size - 1e-9)), w.first + 1,
                     limit);
  return w;
}

// Copies the pixels [x0, x1) × [y0, y1) of `upright` turned clockwise by `turns` quarter turns
// (coordinates in the turned picture).
Raster turned_region(const Raster& upright, int turns, std::uint32_t x0, std::uint32_t x1,
                     std::uint32_t y0, std::uint32_t y1) {
  Raster out(x1 - x0, y1 - y0);
  std::uint32_t w = upright.width(), h = upright.height();
  for (std::uint32_t y = y0; y < y1; ++y) {
    std::uint8_t* dst = out.row(y - y0);
    for (std::uint32_t x = x0; x < x1; ++x, dst += 3) {
      // Finds the upright pixel behind each turned one. After one turn the top left pixel comes
      // from the bottom left (0, h - 1). Values other than 1 and 2 are handled as three turns, so
      // 0 must not be passed.
      std::uint32_t ux = turns == 1 ? y : turns == 2 ? w - 1 - x : w - 1 - y;
      std::uint32_t uy = turns == 1 ? h - 1 - x : turns == 2 ? h - 1 - y : x;
      std::memcpy(dst, upright.row(uy) + std::size_t{ux} * 3, 3);
    }
  }
  return out;
}

}  // namespace

PageArea page_area(const ExportCell& cell, std::uint32_t page_width, std::uint32_t page_height) {
  Destination destination = destination_of(cell);
  VisiblePart visible = visible_part(destination, page_width, page_height);
  if (visible.empty()) return {};
  return {static_cast<std::uint32_t>(destination.x + visible.first_x),
          static_cast<std::uint32_t>(destination.y + visible.first_y), visible.count_x,
          visible.count_y};
}

double shrink_allowance(const ExportCell& cell, std::uint32_t full_width, std::uint32_t full_height,
                        std::uint32_t page_width, std::uint32_t page_height) {
  Destination destination = destination_of(cell);
  if (visible_part(destination, page_width, page_height).empty()) {
    return std::numeric_limits<double>::infinity();
  }
  Crop crop = crop_of(cell, full_width, full_height);
  // The tighter side decides: a 3000 × 2000 crop on a 1000 × 500 destination gives min(3, 4) = 3.
  return std::max(1.0, std::min(static_cast<double>(crop.width) / destination.width,
                                static_cast<double>(crop.height) / destination.height));
}

// Judges by the poorer axis. With an allowance of 3, a scale of 0.5 gives 1.5 and suffices, while
// 0.25 gives 0.75 and does not.
bool covers(const CellSource& source, double allowance) {
  // A little slack for the rounding of decoded sizes, which only ever rounds up.
  return std::min(source.scale_x, source.scale_y) * allowance >= 1.0 - 1e-9;
}

void render_cell(const ExportCell& cell, const CellSource& source, std::uint32_t page_width,
                 std::uint32_t page_height, RgbTarget target) {
  Destination destination = destination_of(cell);
  VisiblePart visible = visible_part(destination, page_width, page_height);
  if (visible.empty()) return;

  Crop crop = crop_of(cell, source.full_width, source.full_height);
  bool sideways = crop.quarter_turns % 2 == 1;
  const Raster& pixels = *source.pixels;
  std::uint32_t turned_width = sideways ? pixels.height() : pixels.width();
  std::uint32_t turned_height = sideways ? pixels.width() : pixels.height();
  // After an odd number of turns the crop's x runs along the photo's height, so the two scales
  // change places.
  Window across =
      window_of(crop.x, crop.width, sideways ? source.scale_y : source.scale_x, turned_width);
  Window down =
      window_of(crop.y, crop.height, sideways ? source.scale_x : source.scale_y, turned_height);

  // Declared outside the branch because `view` only points at its pixels, which must last until
  // the resampling ends.
  Raster turned;
  RgbView view;
  if (crop.quarter_turns == 0) {
    view = {pixels.row(down.first) + std::size_t{across.first} * 3, pixels.stride(),
            across.end - across.first, down.end - down.first};
  } else {
    turned =
        turned_region(pixels, crop.quarter_turns, across.first, across.end, down.first, down.end);
    view = {turned.data(), turned.stride(), turned.width(), turned.height()};
  }
  // Starts are made relative to the view's first pixel, keeping the fraction: 50.5 in a view from
  // 50 becomes 0.5.
  resample_lanczos3(
      view,
      {across.start - across.first, across.size, destination.width, visible.first_x,
       visible.count_x},
      {down.start - down.first, down.size, destination.height, visible.first_y, visible.count_y},
      target);
}

}  // namespace tavolux
