#include "app/command_table.h"

#include "discovery/discovery_commands.h"
#include "import/import_commands.h"
#include "render/render_commands.h"
#include "storage/storage_commands.h"

namespace tavolux {

// Each module adds its rows here; the order does not matter, names are matched exactly.
std::vector<CommandRow> all_commands() {
  return {
      {"expand_image_paths", CommandMode::inline_call, parse_expand_image_paths},
      {"find_named_files", CommandMode::inline_call, parse_find_named_files},
      {"missing_paths", CommandMode::inline_call, parse_missing_paths},
      load_images_command(),
      {"read_text", CommandMode::inline_call, parse_read_text},
      {"save_text", CommandMode::inline_call, parse_save_text},
      {"write_autosave", CommandMode::inline_call, parse_write_autosave},
      {"read_autosave", CommandMode::inline_call, parse_read_autosave},
      {"clear_autosave", CommandMode::inline_call, parse_clear_autosave},
      preview_collage_row(),
      export_collage_row(),
  };
}

}  // namespace tavolux
