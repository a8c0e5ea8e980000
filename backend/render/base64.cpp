/*
 * Turns base64 text into bytes, four symbols at a time, through a 256-entry table built at compile
 * time. The first fault found ends the work with a message about it, so callers get the whole
 * result or none of it. Empty text passes the length check and yields no bytes.
 */
#include "render/base64.h"

#include <array>

namespace tavolux {
namespace {

constexpr int padding = 64;
constexpr int invalid = -1;

constexpr std::array<int, 256> symbol_values() {
  std::array<int, 256> values{};
  values.fill(invalid);
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
  values['='] = padding;
  return values;
}

constexpr std::array<int, 256> values = symbol_values();

}  // namespace

std::variant<Bytes, std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return "invalid length " + std::to_string(text.size()) + " (not a multiple of 4)";
  }
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t group = 0; group < text.size(); group += 4) {
    bool last_group = group + 4 == text.size();
    int v[4];
    int padded = 0;
    for (int k = 0; k < 4; ++k) {
      std::size_t offset = group + k;
      // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
      v[k] = values[static_cast<unsigned char>(text[offset])];
      if (v[k] == invalid) {
        return "invalid character " + std::to_string(static_cast<unsigned char>(text[offset])) +
               " at offset " + std::to_string(offset);
      }
      if (v[k] == padding) {
        // Padding only closes the last group, after at least two symbols.
        if (!last_group || k < 2) return "invalid padding at offset " + std::to_string(offset);
        ++padded;
        // Padding adds zero bits: "TQ==" gives 19 and 16, so bits is 0x4D0000 and the one byte
        // kept is 0x4D.
        v[k] = 0;
      } else if (padded > 0) {
        return "invalid padding at offset " + std::to_string(offset - 1);
      }
    }
    std::uint32_t bits = static_cast<std::uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
    // Canonical encodings leave the bits beyond the last whole byte zero.
    std::uint32_t unused = padded == 2 ? bits & 0xFFFF : padded == 1 ? bits & 0xFF : 0;
    if (unused != 0) {
      // This points at the last symbol before the padding: "TR==" leaves 0x1000 over and is
      // reported at offset 1.
      return "invalid last symbol at offset " + std::to_string(group + 3 - padded);
    }
    out.push_back(static_cast<std::uint8_t>(bits >> 16));
    if (padded < 2) out.push_back(static_cast<std::uint8_t>(bits >> 8));
    if (padded < 1) out.push_back(static_cast<std::uint8_t>(bits));
  }
  return out;
}

}  // namespace tavolux
