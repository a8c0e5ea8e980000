#pragma once

#include <vector>

#include "commands/command.h"

namespace tavolux {

// The rows of every command the program offers.
std::vector<CommandRow> all_commands();

}  // namespace tavolux
