#include "storage/storage_commands.h"

#include "storage/autosave.h"
#include "storage/text_files.h"

namespace tavolux {

CommandJob parse_read_text(const Arguments& args) {
  return [path = args.string("path")](CommandContext&) { return read_text(path); };
}

CommandJob parse_save_text(const Arguments& args) {
  return [path = args.string("path"), contents = args.string("contents")](CommandContext&) {
    return save_text(path, contents);
  };
}

CommandJob parse_write_autosave(const Arguments& args) {
  return [contents = args.string("contents")](CommandContext& context) {
    return write_autosave(context, contents);
  };
}

CommandJob parse_read_autosave(const Arguments&) {
  return read_autosave;
}

CommandJob parse_clear_autosave(const Arguments&) {
  return clear_autosave;
}

}  // namespace tavolux
