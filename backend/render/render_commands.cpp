#include "render/render_commands.h"

#include <memory>

#include "render/compose.h"
#include "render/png_encoder.h"
#include "render/render_turns.h"
#include "render/write_page.h"

namespace tavolux {

CommandRow preview_collage_row() {
  return {"preview_collage", CommandMode::background,
          [](const Arguments& args) -> CommandJob {
            auto spec = std::make_shared<const ExportSpec>(read_export_spec(args, "spec"));
            return [spec](CommandContext&) {
              auto turn = render_turns().wait_for_preview();
              if (!turn) return Reply::error("preview task: replaced by a newer preview");
              auto composed = compose(*spec, nullptr, max_overlap_bytes, &working_copies());
              if (auto* error = std::get_if<std::string>(&composed)) return Reply::error(*error);
              MemorySink png;
              std::string error = write_png(std::get<Composition>(composed).canvas, {}, png);
              if (!error.empty()) return Reply::error(error);
              return Reply::bytes(std::move(png.bytes()));
            };
          },
          "preview task: "};
}

CommandRow export_collage_row() {
  return {"export_collage", CommandMode::background,
          [](const Arguments& args) -> CommandJob {
            auto spec = std::make_shared<const ExportSpec>(read_export_spec(args, "spec"));
            std::string path = args.string("path");
            std::string format = args.string("format");
            std::uint8_t quality = args.u8("quality");
            return [spec, path, format, quality](CommandContext& context) {
              auto turn = render_turns().wait_for_export();
              auto composed = compose(*spec, &context.events, max_overlap_bytes, &working_copies());
              if (auto* error = std::get_if<std::string>(&composed)) return Reply::error(*error);
              Composition& page = std::get<Composition>(composed);
              std::string error = write_page(page.canvas, path, format, quality, spec->dpi);
              if (!error.empty()) return Reply::error(error);
              return Reply::value(Json(page.cell_errors));
            };
          },
          "export task: "};
}

}  // namespace tavolux
