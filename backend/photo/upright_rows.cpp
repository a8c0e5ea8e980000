#include "photo/upright_rows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tavolux {
namespace {

// Where stored row `y` goes in the upright picture: the position of its first pixel and the
// step from one pixel to the next, in bytes.
struct RowPlacement {
  std::uint8_t* first;
  std::ptrdiff_t step;
};

RowPlacement placement(Raster& upright, int orientation, std::uint32_t y, std::uint32_t width,
                       std::uint32_t height) {
  auto at = [&](std::uint32_t ux, std::uint32_t uy) {
    return upright.row(uy) + std::size_t{ux} * 3;
  };
  auto across = std::ptrdiff_t{3};
  auto down = static_cast<std::ptrdiff_t>(upright.stride());
  switch (orientation) {
    case 2:  // mirrored
      return {at(width - 1, y), -across};
    case 3:  // half a turn
      return {at(width - 1, height - 1 - y), -across};
    case 4:  // mirrored top to bottom
      return {at(0, height - 1 - y), across};
    case 5:  // mirrored across the diagonal
      return {at(y, 0), down};
    case 6:  // a quarter turn clockwise
      return {at(height - 1 - y, 0), down};
    case 7:  // mirrored across the other diagonal
      return {at(height - 1 - y, width - 1), -down};
    case 8:  // a quarter turn anticlockwise
      return {at(y, width - 1), -down};
    default:
      return {at(0, y), across};
  }
}

}  // namespace

void UprightRowWriter::write(std::uint32_t y, const std::uint8_t* row) {
  RowPlacement place = placement(upright_, orientation_, y, width_, height_);
  if (place.step == 3) {
    std::memcpy(place.first, row, std::size_t{width_} * 3);
    return;
  }
  for (std::uint32_t x = 0; x < width_; ++x)
    std::memcpy(place.first + static_cast<std::ptrdiff_t>(x) * place.step, row + std::size_t{x} * 3,
                3);
}

void copy_rows_upright(const vips::VImage& rgb8, int orientation, Raster& upright) {
  constexpr int strip = 16;
  UprightRowWriter writer(upright, orientation, static_cast<std::uint32_t>(rgb8.width()),
                          static_cast<std::uint32_t>(rgb8.height()));
  vips::VRegion region = vips::VRegion::new_from_image(rgb8);
  for (int top = 0; top < rgb8.height(); top += strip) {
    int rows = std::min(strip, rgb8.height() - top);
    region.prepare(0, top, rgb8.width(), rows);
    for (int y = top; y < top + rows; ++y)
      writer.write(static_cast<std::uint32_t>(y), region.addr(0, y));
  }
}

}  // namespace tavolux
