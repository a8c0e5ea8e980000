#include "storage/storage_commands.h"

#include <filesystem>

#include "storage/autosave.h"
#include "storage/text_files.h"

namespace tavolux {

namespace {

// Calls on one file run in the order they were made, so that an earlier save never lands after
// a later one; calls on different files run side by side.
std::string queue_of_path(const Arguments& args) {
  return "file " + std::filesystem::path(args.string("path")).lexically_normal().string();
}

std::string queue_of_recovery_file(const Arguments&) {
  return "recovery file";
}

}  // namespace

// Every command here waits on the disk, so each runs in the background.
std::vector<CommandRow> storage_rows() {
  return {
      {.name = "read_text",
       .mode = CommandMode::background,
       .arguments = {{"path", "string"}},
       .parse = [](const Arguments& args) -> CommandJob {
         return [path = args.string("path")](CommandContext&) { return read_text(path); };
       },
       .queue = queue_of_path},
      {.name = "save_text",
       .mode = CommandMode::background,
       .arguments = {{"path", "string"}, {"contents", "string"}},
       .parse = [](const Arguments& args) -> CommandJob {
         return [path = args.string("path"), contents = args.string("contents")](CommandContext&) {
           return save_text(path, contents);
         };
       },
       .queue = queue_of_path},
      {.name = "write_autosave",
       .mode = CommandMode::background,
       .arguments = {{"contents", "string"}},
       .parse = [](const Arguments& args) -> CommandJob {
         return [contents = args.string("contents")](CommandContext& context) {
           return write_autosave(context, contents);
         };
       },
       .queue = queue_of_recovery_file},
      {.name = "read_autosave",
       .mode = CommandMode::background,
       .parse = [](const Arguments&) -> CommandJob { return read_autosave; },
       .queue = queue_of_recovery_file},
      {.name = "clear_autosave",
       .mode = CommandMode::background,
       .parse = [](const Arguments&) -> CommandJob { return clear_autosave; },
       .queue = queue_of_recovery_file},
  };
}

}  // namespace tavolux
