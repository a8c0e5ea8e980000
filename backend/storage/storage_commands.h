#pragma once

#include <vector>

#include "commands/command.h"

namespace tavolux {

// The rows of the project-file and recovery-file commands: `read_text`, `save_text`,
// `write_autosave`, `read_autosave` and `clear_autosave`.
std::vector<CommandRow> storage_rows();

}  // namespace tavolux
