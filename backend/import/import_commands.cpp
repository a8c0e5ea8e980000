#include "import/import_commands.h"

#include "import/load_images.h"

namespace tavolux {

CommandRow load_images_command() {
  return {"load_images", CommandMode::background,
          [](const Arguments& args) -> CommandJob {
            return [paths = args.strings("paths")](CommandContext& context) {
              DetectorMaker embedded = [] { return make_detector(); };
              return Reply::value(to_json(load_images(paths, context.events, embedded)));
            };
          },
          "import failed: "};
}

}  // namespace tavolux
