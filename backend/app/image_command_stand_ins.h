#pragma once

#include <vector>

#include "app/image_module_loader.h"
#include "commands/command.h"

namespace tavolux {

// The image commands' rows as the module declares them (names, arguments, events, failure
// prefixes), known without loading it: the build writes them from the module's own rows.
std::vector<CommandRow> image_command_shapes();

// The image commands for the program's table: each call loads the module through `module` on its
// worker thread, then reads its arguments and does its work with the module's own row. A module
// that cannot be used answers that call with the row's failure prefix and the reason.
std::vector<CommandRow> image_command_stand_ins(ImageModuleLoader& module);

}  // namespace tavolux
