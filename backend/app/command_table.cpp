#include "app/command_table.h"

#include "discovery/discovery_commands.h"
#include "import/import_commands.h"
#include "render/render_commands.h"
#include "storage/storage_commands.h"

namespace tavolux {

// Each module adds its rows here; the order does not matter, names are matched exactly.
std::vector<CommandRow> all_commands() {
  std::vector<CommandRow> rows = {load_images_command(), preview_collage_row(),
                                  export_collage_row(), compose_print_page_row(),
                                  cancel_print_page_row()};
  for (auto* module_rows : {discovery_rows, storage_rows}) {
    for (CommandRow& row : module_rows()) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tavolux
