#include "discovery/discovery_commands.h"

#include "discovery/discovery.h"

namespace tavolux {

// Walks of folders and status checks take as long as the file system makes them, so they run in
// the background and the window keeps answering meanwhile.
std::vector<CommandRow> discovery_rows() {
  return {
      {.name = "expand_image_paths",
       .mode = CommandMode::background,
       .arguments = {{"paths", "string[]"}},
       .parse = [](const Arguments& args) -> CommandJob {
         return [paths = args.strings("paths")](CommandContext&) {
           return Reply::value(expand_image_paths(paths));
         };
       }},
      {.name = "find_named_files",
       .mode = CommandMode::background,
       .arguments = {{"folder", "string"}, {"names", "string[]"}},
       .parse = [](const Arguments& args) -> CommandJob {
         return [folder = args.string("folder"), names = args.strings("names")](CommandContext&) {
           return Reply::value(find_named_files(folder, names));
         };
       }},
      {.name = "missing_paths",
       .mode = CommandMode::background,
       .arguments = {{"paths", "string[]"}},
       .parse = [](const Arguments& args) -> CommandJob {
         return [paths = args.strings("paths")](CommandContext&) {
           return Reply::value(missing_paths(paths));
         };
       }},
  };
}

}  // namespace tavolux
