#pragma once

#include <vector>

#include "commands/command.h"

namespace tavolux {

// The commands the program runs with its own code: finding photos and reading and writing
// projects. The image commands come from the image module.
std::vector<CommandRow> file_commands();

// Every command of the backend, the image commands linked in rather than loaded: for the tests,
// fuzzers and tools (tavolux_app_linked).
std::vector<CommandRow> all_commands();

}  // namespace tavolux
