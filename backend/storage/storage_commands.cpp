#include "storage/storage_commands.h"

#include "storage/autosave.h"
#include "storage/text_files.h"

namespace tavolux {

std::vector<CommandRow> storage_rows() {
  return {
      {.name = "read_text",
       .mode = CommandMode::inline_call,
       .arguments = {{"path", "string"}},
       .parse = [](const Arguments& args) -> CommandJob {
         return [path = args.string("path")](CommandContext&) { return read_text(path); };
       }},
      {.name = "save_text",
       .mode = CommandMode::inline_call,
       .arguments = {{"path", "string"}, {"contents", "string"}},
       .parse = [](const Arguments& args) -> CommandJob {
         return [path = args.string("path"), contents = args.string("contents")](CommandContext&) {
           return save_text(path, contents);
         };
       }},
      {.name = "write_autosave",
       .mode = CommandMode::inline_call,
       .arguments = {{"contents", "string"}},
       .parse = [](const Arguments& args) -> CommandJob {
         return [contents = args.string("contents")](CommandContext& context) {
           return write_autosave(context, contents);
         };
       }},
      {.name = "read_autosave",
       .mode = CommandMode::inline_call,
       .parse = [](const Arguments&) -> CommandJob { return read_autosave; }},
      {.name = "clear_autosave",
       .mode = CommandMode::inline_call,
       .parse = [](const Arguments&) -> CommandJob { return clear_autosave; }},
  };
}

}  // namespace tavolux
