/*
 * Checks that bytes are well-formed UTF-8 and describes the first fault. lead_byte turns a
 * sequence's first byte into the number of bytes to follow and the range of the second;
 * utf8_problem tests them and moves on by whole sequences.
 */
#include "storage/utf8_check.h"

#include <cstdint>

namespace tavolux {

namespace {

struct LeadByte {
  int continuation_bytes;
  // Range allowed for the first continuation byte; narrower than 80..BF for the lead bytes
  // that would otherwise allow overlong forms, surrogates or values above U+10FFFF.
  std::uint8_t second_min = 0x80;
  std::uint8_t second_max = 0xBF;
};

std::optional<LeadByte> lead_byte(std::uint8_t byte) {
  // C0 and C1 are left out, as they could only begin overlong forms of ASCII.
  if (byte >= 0xC2 && byte <= 0xDF) return LeadByte{1};
  if (byte == 0xE0) return LeadByte{2, 0xA0, 0xBF};
  if (byte == 0xED) return LeadByte{2, 0x80, 0x9F};
  // E0 and ED lie in this range too, so their narrower cases must come first.
  if (byte >= 0xE1 && byte <= 0xEF) return LeadByte{2};
  if (byte == 0xF0) return LeadByte{3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return LeadByte{3};
  if (byte == 0xF4) return LeadByte{3, 0x80, 0x8F};
  return std::nullopt;
}

std::string invalid_at(std::size_t offset, std::size_t length) {
  return "invalid UTF-8 sequence of " + std::to_string(length) +
         (length == 1 ? " byte" : " bytes") + " at offset " + std::to_string(offset);
}

}  // namespace

std::optional<std::string> utf8_problem(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    auto lead = lead_byte(byte);
    if (!lead) return invalid_at(i, 1);
    std::size_t length = 1;
    for (int k = 0; k < lead->continuation_bytes; ++k, ++length) {
      if (i + length >= bytes.size()) {
        return "incomplete UTF-8 sequence at offset " + std::to_string(i);
      }
      auto next = static_cast<std::uint8_t>(bytes[i + length]);
      // For ED A0, the start of a surrogate, the maximum is 9F and the check fails.
      std::uint8_t min = k == 0 ? lead->second_min : 0x80;
      std::uint8_t max = k == 0 ? lead->second_max : 0xBF;
      // The length leaves out the offending byte: E2 82 41 at offset 5 is reported as 2 bytes at
      // offset 5.
      if (next < min || next > max) return invalid_at(i, length);
    }
    i += length;
  }
  return std::nullopt;
}

}  // namespace tavolux
