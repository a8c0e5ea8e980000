#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/bytes.h"

namespace tavolux {

// Decodes standard base64 (alphabet with '+' and '/'), requiring canonical '=' padding and
// rejecting bits left over at the end. Returns the bytes or a description of the first fault.
[[nodiscard]] std::variant<Bytes, std::string> decode_base64(std::string_view text);

// Standard base64 with '=' padding, appended to `out`.
void append_base64(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace tavolux
