#pragma once

#include "commands/command.h"

namespace tavolux {

// Argument readers of the discovery commands; each returns the walk to run.
CommandJob parse_expand_image_paths(const Arguments& args);
CommandJob parse_find_named_files(const Arguments& args);
CommandJob parse_missing_paths(const Arguments& args);

}  // namespace tavolux
