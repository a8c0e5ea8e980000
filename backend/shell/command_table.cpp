#include "shell/command_layer.h"

namespace tavolux {

// Each module adds its rows here; the order does not matter, names are matched exactly.
std::vector<CommandRow> all_commands() {
  return {};
}

}  // namespace tavolux
