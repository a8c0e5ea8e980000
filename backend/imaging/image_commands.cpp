/*
 * Gathers the import row and the render rows into one table, in a fixed order.
 */
#include "imaging/image_commands.h"

#include "import/import_commands.h"
#include "render/render_commands.h"

namespace tavolux {

std::vector<CommandRow> image_commands() {
  return {load_images_command(), preview_collage_row(), export_collage_row(),
          compose_print_page_row(), cancel_print_page_row()};
}

}  // namespace tavolux
