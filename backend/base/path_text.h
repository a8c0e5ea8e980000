#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavolux {

// The path's bytes read as UTF-8, each invalid byte replaced by U+FFFD, so the page (and the
// JSON writer) always receives valid text.
std::string path_text(const std::filesystem::path& path);

// The Unicode default lower-case mapping of `text`; nothing when `text` is not valid UTF-8.
std::optional<std::string> lower_case(std::string_view text);

// The bytes after the last dot of the final component, unless that dot starts the component
// (".png" has no extension).
std::optional<std::string> extension_of(const std::filesystem::path& path);

}  // namespace tavolux
