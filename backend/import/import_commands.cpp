/*
 * Builds the command row that runs an image import as a background job and replies with its
 * outcome as JSON.
 */
#include "import/import_commands.h"

namespace tavolux {

CommandRow load_images_command(DetectorMaker make_detector) {
  if (!make_detector) make_detector = [] { return tavolux::make_detector(); };
  return {"load_images", CommandMode::background,
          [make_detector](const Arguments& args) -> CommandJob {
            // The job captures its own paths and maker, so it does not depend on args later.
            return [make_detector, paths = args.strings("paths")](CommandContext& context) {
              return Reply::value(
                  to_json(load_images(paths, context.events, make_detector, &working_copies())));
            };
          },
          "import failed: "};
}

}  // namespace tavolux
