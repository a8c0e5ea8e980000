#pragma once

#include <cstddef>
#include <string>

#include "commands/reply.h"

namespace tavolux {

// The largest text read_text reads or inflates: far above a project of a thousand photos with
// their thumbnails (about 50 MB), far below what a small crafted gzip file could inflate to.
inline constexpr std::size_t max_text_bytes = std::size_t{256} << 20;

// The file's text, inflated when it starts with the gzip signature; plain files must be UTF-8.
// Files and texts over `max_size` bytes are refused.
Reply read_text(const std::string& path, std::size_t max_size = max_text_bytes);

// Replaces the file at `path` with `contents`, gzip-compressed.
Reply save_text(const std::string& path, const std::string& contents);

}  // namespace tavolux
