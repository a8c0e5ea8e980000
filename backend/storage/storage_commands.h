#pragma once

#include "commands/command.h"

namespace tavolux {

// Argument readers of the project-file and recovery-file commands.
CommandJob parse_read_text(const Arguments& args);
CommandJob parse_save_text(const Arguments& args);
CommandJob parse_write_autosave(const Arguments& args);
CommandJob parse_read_autosave(const Arguments& args);
CommandJob parse_clear_autosave(const Arguments& args);

}  // namespace tavolux
