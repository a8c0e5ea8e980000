#pragma once

#include <string>

#include "commands/reply.h"

namespace tavolux {

// The file's text, inflated when it starts with the gzip signature; plain files must be UTF-8.
Reply read_text(const std::string& path);

// Replaces the file at `path` with `contents`, gzip-compressed.
Reply save_text(const std::string& path, const std::string& contents);

}  // namespace tavolux
