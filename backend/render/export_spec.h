#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/arguments.h"

namespace tavolux {

// One picture on the page: which part of which photo goes where, in output pixels.
struct ExportCell {
  std::string path;
  // An encoded image sent by the page in place of a file (base64 text).
  std::optional<std::string> data;
  // Clockwise degrees; only 90, 180 and 270 after reduction modulo 360 turn the image.
  std::uint16_t rot = 0;
  double sx = 0, sy = 0, sw = 0, sh = 0;
  double dx = 0, dy = 0, dw = 0, dh = 0;
};

// The whole page to draw: size, background, resolution and cells in drawing order.
struct ExportSpec {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string background;
  double dpi = 0;
  std::vector<ExportCell> cells;
  // For a print shop: the pixels on every side beyond the trimmed page (included in the size
  // above), and whether a PDF carries crop marks. Either makes the PDF a PDF/X-4 file.
  std::uint32_t bleed = 0;
  bool crop_marks = false;
};

struct Rgb8 {
  std::uint8_t r = 255, g = 255, b = 255;
  bool operator==(const Rgb8&) const = default;
};

// Reads the page description of argument `key`; a missing key or a value of the wrong type
// throws the command layer's ArgumentError, so nothing is drawn.
ExportSpec read_export_spec(const Arguments& args, const char* key);

// The largest output drawn: pixels per side, pixels in all, dots per inch. The page applies the
// same limits (the program's printed table hands them to it).
inline constexpr std::uint32_t max_output_side = 30000;
inline constexpr std::uint64_t max_output_area = 100000000;
inline constexpr double max_output_dpi = 1200;

// Checks the page size, the pixel budget and the DPI. Returns an empty string when they are
// acceptable, else the message to show.
[[nodiscard]] std::string validate_export_spec(const ExportSpec& spec);

// "#rrggbb" or "#rgb" (any number of leading '#'); anything else is white.
Rgb8 parse_hex(const std::string& text);

}  // namespace tavolux
