#include "discovery/discovery_commands.h"

#include "discovery/discovery.h"

namespace tavolux {

CommandJob parse_expand_image_paths(const Arguments& args) {
  return [paths = args.strings("paths")](CommandContext&) {
    return Reply::value(expand_image_paths(paths));
  };
}

CommandJob parse_find_named_files(const Arguments& args) {
  return [folder = args.string("folder"), names = args.strings("names")](CommandContext&) {
    return Reply::value(find_named_files(folder, names));
  };
}

CommandJob parse_missing_paths(const Arguments& args) {
  return [paths = args.strings("paths")](CommandContext&) {
    return Reply::value(missing_paths(paths));
  };
}

}  // namespace tavolux
