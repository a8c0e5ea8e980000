#include "render/exif_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace tavolux {
namespace {

enum : std::uint16_t { x_resolution = 0x011A, y_resolution = 0x011B, resolution_unit = 0x0128 };
enum : std::uint16_t { type_short = 3, type_rational = 5 };
constexpr std::uint16_t inches = 2;

// The header, one directory of three entries with no next one, then the two rationals.
constexpr std::uint32_t directory_at = 8;
constexpr std::uint32_t rationals_at = directory_at + 2 + 3 * 12 + 4;

void put16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value));
  put16(out, static_cast<std::uint16_t>(value >> 16));
}

void put_entry(Bytes& out, std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
  put16(out, tag);
  put16(out, type);
  put32(out, 1);  // one value
  put32(out, value);
}

}  // namespace

Bytes exif_resolution(double dpi) {
  // Fractional resolutions keep two decimals, in lowest terms so that 300 reads as 300/1.
  constexpr std::uint32_t hundredths = 100;
  auto numerator = static_cast<std::uint32_t>(std::max(1.0, std::round(dpi * hundredths)));
  std::uint32_t common = std::gcd(numerator, hundredths);
  Bytes out{'I', 'I', 42, 0};
  put32(out, directory_at);
  put16(out, 3);
  put_entry(out, x_resolution, type_rational, rationals_at);
  put_entry(out, y_resolution, type_rational, rationals_at + 8);
  // A short sits in the first two bytes of the value field.
  put_entry(out, resolution_unit, type_short, inches);
  put32(out, 0);
  for (int axis = 0; axis < 2; ++axis) {
    put32(out, numerator / common);
    put32(out, hundredths / common);
  }
  return out;
}

}  // namespace tavolux
