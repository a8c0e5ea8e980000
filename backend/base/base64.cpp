/*
 * Converts between base64 text and bytes, four symbols for every three bytes. Decoding classifies
 * each character through a table built at compile time and stops at the first fault, returning a
 * message instead of bytes; encoding appends to the caller's string.
 */
#include "base/base64.h"

#include <array>

namespace tavolux {
namespace {

constexpr int padding = 64;
constexpr int invalid = -1;
constexpr const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> symbol_values() {
  std::array<int, 256> values{};
  values.fill(invalid);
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
        v[k] = 0;
      } else if (padded > 0) {
        // A symbol after '=' is blamed on the '=' before it: "AB=C" fails at offset 2.
        return "invalid padding at offset " + std::to_string(offset - 1);
      }
    }
    // "TWE=" gives 19, 22, 4 and 0, so bits is 0x4D6100 and the bytes are 4D 61. "TWF=" leaves
    // 0x40 in the unused byte and is refused at offset 2.
    std::uint32_t bits = static_cast<std::uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
    // Canonical encodings leave the bits beyond the last whole byte zero.
    std::uint32_t unused = padded == 2 ? bits & 0xFFFF : padded == 1 ? bits & 0xFF : 0;
    if (unused != 0) {
      return "invalid last symbol at offset " + std::to_string(group + 3 - padded);
    }
    out.push_back(static_cast<std::uint8_t>(bits >> 16));
    if (padded < 2) out.push_back(static_cast<std::uint8_t>(bits >> 8));
    if (padded < 1) out.push_back(static_cast<std::uint8_t>(bits));
  }
  return out;
}

void append_base64(std::span<const std::uint8_t> bytes, std::string& out) {
  // Rounds up to whole groups: 4 bytes need 8 characters.
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    std::uint32_t bits =
        std::uint32_t{bytes[at]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(bits >> shift) & 63];
  }
  std::size_t rest = bytes.size() - at;
  if (rest == 0) return;
  // Missing bytes count as zero bits: a lone 4D becomes "TQ==".
  std::uint32_t bits = std::uint32_t{bytes[at]} << 16;
  if (rest == 2) bits |= std::uint32_t{bytes[at + 1]} << 8;
  out += alphabet[(bits >> 18) & 63];
  out += alphabet[(bits >> 12) & 63];
  out += rest == 2 ? alphabet[(bits >> 6) & 63] : '=';
  out += '=';
}

}  // namespace tavolux
