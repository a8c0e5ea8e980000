/*
 * Defines the commands that preview, export and print a collage, and the one that cancels a print.
 * For the drawing commands, parsing reads the arguments and returns a job that captures them. The
 * job takes a render turn, composes the page, then encodes it for the reply, writes it to a file
 * or leaves it in the print slot. The turn is a local of the job, so it covers that last step too.
 * Print composition and its cancel share one atomic flag.
 */
#include "render/render_commands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string_view>

#include "render/compose.h"
#include "render/png_encoder.h"
#include "render/print_composition.h"
#include "render/render_turns.h"
#include "render/write_page.h"

namespace tavolux {
namespace {

constexpr std::array<std::string_view, 4> export_formats = {"png", "jpeg", "webp", "pdf"};

// A misspelt format is refused rather than quietly written as something the user did not choose.
std::string read_export_format(const Arguments& args) {
  std::string format = args.string("format");
  if (std::find(export_formats.begin(), export_formats.end(), format) == export_formats.end()) {
    throw args.invalid("format",
                       "expected \"png\", \"jpeg\", \"webp\" or \"pdf\", got \"" + format + "\"");
  }
  return format;
}

// Set by a cancel, cleared when the next print composition is asked for: calls are read in the
// order they come, so a cancel never reaches a later print.
std::atomic<bool>& print_cancelled() {
  static std::atomic<bool> cancelled{false};
  return cancelled;
}

}  // namespace

CommandRow preview_collage_row() {
  return {.name = "preview_collage",
          .mode = CommandMode::background,
          .arguments = {{"spec", "ExportSpec"}},
          .parse = [](const Arguments& args) -> CommandJob {
            // Held by shared pointer, so copies of the job refer to one unchanging specification.
            auto spec = std::make_shared<const ExportSpec>(read_export_spec(args, "spec"));
            return [spec](CommandContext&) {
              auto turn = render_turns().wait_for_preview();
              // Leaves before composing, so a replaced preview costs no drawing.
              if (!turn) return Reply::error("preview task: replaced by a newer preview");
              auto composed = compose(*spec, nullptr, max_overlap_bytes, &working_copies());
              if (auto* error = std::get_if<std::string>(&composed)) return Reply::error(*error);
              MemorySink png;
              // The whole PNG is built in memory first, so a failed encoding answers with its
              // message and no partial picture.
              std::string error = write_preview_png(std::get<Composition>(composed).canvas, png);
              if (!error.empty()) return Reply::error(error);
              return Reply::bytes(std::move(png.bytes()));
            };
          },
          .failure_prefix = "preview task: ",
          .reply = ReplyForm::bytes};
}

CommandRow export_collage_row() {
  return {.name = "export_collage",
          .mode = CommandMode::background,
          .arguments = {{"spec", "ExportSpec"},
                        {"path", "string"},
                        {"format", "string"},
                        {"quality", "u8"}},
          .parse = [](const Arguments& args) -> CommandJob {
            auto spec = std::make_shared<const ExportSpec>(read_export_spec(args, "spec"));
            std::string path = args.string("path");
            // Checked while parsing, so a wrong format is refused before the job waits or draws.
            std::string format = read_export_format(args);
            std::uint8_t quality = args.u8("quality");
            return [spec, path, format, quality](CommandContext& context) {
              // An export is not dropped for a newer request as a preview is; it waits until the
              // running render ends.
              auto turn = render_turns().wait_for_export();
              auto composed = compose(*spec, &context.events, max_overlap_bytes, &working_copies());
              if (auto* error = std::get_if<std::string>(&composed)) return Reply::error(*error);
              Composition& page = std::get<Composition>(composed);
              std::string error = write_page(page.canvas, path, format, quality, spec->dpi,
                                             spec->bleed, spec->crop_marks);
              if (!error.empty()) return Reply::error(error);
              // Cells that could not be drawn do not fail the export: the file is written and
              // their messages are the reply.
              return Reply::value(Json(page.cell_errors));
            };
          },
          .failure_prefix = "export task: ",
          .events = {"export-progress"}};
}

CommandRow compose_print_page_row() {
  return {.name = "compose_print_page",
          .mode = CommandMode::background,
          .arguments = {{"spec", "ExportSpec"}},
          .parse = [](const Arguments& args) -> CommandJob {
            auto spec = std::make_shared<const ExportSpec>(read_export_spec(args, "spec"));
            // Cleared here and not in the job: a cancel may arrive while the job waits for its
            // turn, and clearing the flag then would lose it.
            print_cancelled() = false;
            return [spec](CommandContext& context) {
              auto turn = render_turns().wait_for_export();
              // The flag goes in by reference, so a cancel set during the drawing can still be
              // seen.
              auto composed = compose_for_print(*spec, &context.events, print_cancelled());
              if (auto* error = std::get_if<std::string>(&composed)) {
                // A cancel is an expected outcome, so it answers null and not an error.
                if (*error == composition_cancelled) return Reply::value(nullptr);
                return Reply::error(*error);
              }
              Composition& page = std::get<Composition>(composed);
              // Matches the cap in compose_for_print, so the kept page states the resolution it
              // was drawn at: 1200 gives 600, while 300 stays 300.
              double dpi = std::min(spec->dpi, max_print_dpi);
              // Only the canvas is moved out; the composition's `cell_errors` is still needed for
              // the reply.
              keep_print_page({std::move(page.canvas), dpi});
              return Reply::value(Json(page.cell_errors));
            };
          },
          .failure_prefix = "print task: ",
          .events = {"export-progress"}};
}

CommandRow cancel_print_page_row() {
  // On a worker like the other image commands, which the program reaches only there.
  return {.name = "cancel_print_page",
          .mode = CommandMode::background,
          .parse = [](const Arguments&) -> CommandJob {
            return [](CommandContext&) {
              // Takes no render turn, since waiting for one would hold the cancel back until the
              // drawing had finished.
              print_cancelled() = true;
              return Reply::value(nullptr);
            };
          }};
}

}  // namespace tavolux
