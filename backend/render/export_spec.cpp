/*
 * Turns the JSON page description into an ExportSpec and checks its limits in two separate steps.
 * read_export_spec judges only presence, type and integer range, throwing at the first offence,
 * with RecordReader building the dotted name that the rejection quotes. validate_export_spec then
 * judges the sizes and returns a message instead of throwing. parse_hex stands apart and never
 * fails: text it cannot read becomes the default white of Rgb8.
 */
#include "render/export_spec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavolux {
namespace {

// Reads one record of the page description, naming the offending key in its rejections.
class RecordReader {
 public:
  // Keeps references to the arguments and the record, so both must outlive the reader; only the
  // name is its own copy.
  RecordReader(const Arguments& args, const Json& record, std::string name)
      : args_(args), record_(record), name_(std::move(name)) {}

  const Json& require(const char* key) const {
    auto it = record_.find(key);
    if (it == record_.end()) throw args_.invalid(name(key), "missing required key");
    return *it;
  }

  // Null pointer only when the key is absent. A key holding JSON null still comes back as a value,
  // and the caller decides whether null is acceptable, as it is for "data".
  const Json* optional(const char* key) const {
    auto it = record_.find(key);
    return it == record_.end() ? nullptr : &*it;
  }

  std::uint64_t unsigned_value(const Json& value, const char* key, std::uint64_t max,
                               const char* type) const {
    std::uint64_t out = 0;
    std::string problem = read_unsigned(value, max, out);
    if (!problem.empty())
      throw args_.invalid(name(key), std::string("expected ") + type + ", got " + problem);
    return out;
  }

  double number(const char* key) const {
    const Json& value = require(key);
    if (!value.is_number()) throw args_.invalid(name(key), "expected a number");
    return value.get<double>();
  }

  std::string string(const char* key) const {
    const Json& value = require(key);
    if (!value.is_string()) throw args_.invalid(name(key), "expected a string");
    return value.get<std::string>();
  }

  const Json& array(const char* key) const {
    const Json& value = require(key);
    if (!value.is_array()) throw args_.invalid(name(key), "expected an array");
    return value;
  }

  // Nested names build up from here: with "spec" as the outer name, a bad rotation in the third
  // cell is reported as "spec.cells[2].rot".
  std::string name(const char* key) const { return name_ + "." + key; }

 private:
  const Arguments& args_;
  const Json& record_;
  std::string name_;
};

ExportCell read_cell(const Arguments& args, const Json& value, const std::string& name) {
  if (!value.is_object()) throw args.invalid(name, "expected an object");
  RecordReader cell(args, value, name);
  ExportCell out;
  out.path = cell.string("path");
  if (const Json* data = cell.optional("data"); data && !data->is_null()) {
    if (!data->is_string()) throw args.invalid(cell.name("data"), "expected a string or null");
    out.data = data->get<std::string>();
  }
  if (const Json* rot = cell.optional("rot")) {
    // The maximum passed along makes the narrowing cast lossless.
    out.rot = static_cast<std::uint16_t>(cell.unsigned_value(*rot, "rot", 65535, "u16"));
  }
  out.sx = cell.number("sx");
  out.sy = cell.number("sy");
  out.sw = cell.number("sw");
  out.sh = cell.number("sh");
  out.dx = cell.number("dx");
  out.dy = cell.number("dy");
  out.dw = cell.number("dw");
  out.dh = cell.number("dh");
  return out;
}

// Returns 0 to 15, or -1 for a character that is no hex digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ExportSpec read_export_spec(const Arguments& args, const char* key) {
  RecordReader spec(args, args.object(key), key);
  constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();
  ExportSpec out;
  out.width = static_cast<std::uint32_t>(
      spec.unsigned_value(spec.require("width"), "width", u32_max, "u32"));
  out.height = static_cast<std::uint32_t>(
      spec.unsigned_value(spec.require("height"), "height", u32_max, "u32"));
  out.background = spec.string("background");
  out.dpi = spec.number("dpi");
  if (const Json* bleed = spec.optional("bleed")) {
    out.bleed = static_cast<std::uint32_t>(spec.unsigned_value(*bleed, "bleed", u32_max, "u32"));
  }
  if (const Json* marks = spec.optional("cropMarks")) {
    if (!marks->is_boolean()) throw args.invalid(spec.name("cropMarks"), "expected a boolean");
    out.crop_marks = marks->get<bool>();
  }
  const Json& cells = spec.array("cells");
  out.cells.reserve(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    out.cells.push_back(
        read_cell(args, cells[i], spec.name("cells") + "[" + std::to_string(i) + "]"));
  }
  return out;
}

std::string validate_export_spec(const ExportSpec& spec) {
  if (spec.width == 0 || spec.height == 0) return "output size must be greater than zero";
  // Both limits count: 20000 x 6000 has acceptable sides but is refused at 120,000,000 pixels,
  // while 30000 x 3000 passes with 90,000,000.
  if (spec.width > max_output_side || spec.height > max_output_side ||
      std::uint64_t{spec.width} * spec.height > max_output_area) {
    return "output is too large (" + std::to_string(spec.width) + " x " +
           std::to_string(spec.height) + "px); keep it under " + std::to_string(max_output_side) +
           "px per side and " + std::to_string(max_output_area / 1000000) + " MP";
  }
  // The finite test is needed for NaN, which would slip through both comparisons.
  if (!std::isfinite(spec.dpi) || spec.dpi <= 0 || spec.dpi > max_output_dpi) {
    return "DPI must be between 1 and " + std::to_string(static_cast<int>(max_output_dpi));
  }
  // Doubled in 64 bits because a large bleed would wrap in 32. On a 1000 x 800 page 399 passes
  // (798 < 800) and 400 is refused, so some trimmed page remains.
  if (std::uint64_t{spec.bleed} * 2 >= std::min(spec.width, spec.height)) {
    return "the bleed must be less than half the page";
  }
  return {};
}

Rgb8 parse_hex(const std::string& text) {
  // For empty text or nothing but '#' the search gives npos; capping it at the size yields an
  // empty string where substr would throw.
  std::string digits = text.substr(std::min(text.find_first_not_of('#'), text.size()));
  // Each short digit is doubled, so "1af" reads as "11aaff".
  if (digits.size() == 3)
    digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  if (digits.size() != 6) return {};
  std::uint32_t value = 0;
  for (char c : digits) {
    int d = hex_digit(c);
    if (d < 0) return {};
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  // The casts keep the low byte of each shift: "ff8000" gives 255, 128, 0.
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value)};
}

}  // namespace tavolux
