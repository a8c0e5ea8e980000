#pragma once

#include <vector>

#include "commands/command.h"

namespace tavolux {

// The rows of the discovery commands: `expand_image_paths`, `find_named_files` and
// `missing_paths`.
std::vector<CommandRow> discovery_rows();

}  // namespace tavolux
