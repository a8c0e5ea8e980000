#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "shell/reply.h"

namespace tavolux {

// Decodes standard base64 (alphabet with '+' and '/'), requiring canonical '=' padding and
// rejecting bits left over at the end. Returns the bytes or a description of the first fault.
std::variant<Bytes, std::string> decode_base64(std::string_view text);

}  // namespace tavolux
