#include "app/command_table.h"

#include "discovery/discovery_commands.h"
#include "storage/storage_commands.h"

namespace tavolux {

// Each module adds its rows here; the order does not matter, names are matched exactly.
std::vector<CommandRow> file_commands() {
  std::vector<CommandRow> rows;
  for (auto* module_rows : {discovery_rows, storage_rows}) {
    for (CommandRow& row : module_rows()) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tavolux
