#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavolux {

// Describes the first byte sequence of `bytes` that is not well-formed UTF-8 (overlong forms,
// surrogates and code points above U+10FFFF included); nothing when all of it is valid.
[[nodiscard]] std::optional<std::string> utf8_problem(std::string_view bytes);

}  // namespace tavolux
