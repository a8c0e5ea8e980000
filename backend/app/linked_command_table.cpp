/*
 * Builds one table from the image rows followed by the file rows, moved across.
 */
#include "app/command_table.h"
#include "imaging/image_commands.h"

namespace tavolux {

std::vector<CommandRow> all_commands() {
  std::vector<CommandRow> rows = image_commands();
  for (CommandRow& row : file_commands()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace tavolux
