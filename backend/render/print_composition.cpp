/*
 * Prepares a page for printing and holds it until it is collected. The specification is checked,
 * brought down to the print resolution, then drawn. The finished page waits in one mutex-guarded
 * slot shared by the keep and take functions, so they may run on different threads.
 */
#include "render/print_composition.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "photo/working_copies.h"

namespace tavolux {
namespace {

struct WaitingPage {
  std::mutex lock;
  std::optional<PrintPage> page;
};

WaitingPage& waiting_page() {
  static WaitingPage waiting;
  return waiting;
}

}  // namespace

ExportSpec spec_at_resolution(const ExportSpec& spec, double dpi) {
  // Written as a negation so that NaN also returns here, as do equal resolutions.
  if (!(dpi < spec.dpi)) return spec;
  double factor = dpi / spec.dpi;
  ExportSpec scaled = spec;
  scaled.dpi = dpi;
  auto scale = [factor](std::uint32_t pixels) {
    // Keeps at least one pixel: at factor 0.25, a side of 1 would otherwise round to 0.
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(pixels * factor)));
  };
  scaled.width = scale(spec.width);
  scaled.height = scale(spec.height);
  scaled.bleed = static_cast<std::uint32_t>(std::lround(spec.bleed * factor));
  for (ExportCell& cell : scaled.cells) {
    cell.dx *= factor;
    cell.dy *= factor;
    cell.dw *= factor;
    cell.dh *= factor;
  }
  return scaled;
}

std::variant<Composition, std::string> compose_for_print(const ExportSpec& spec,
                                                         EventEmitter* progress,
                                                         const std::atomic<bool>& cancelled) {
  if (std::string problem = validate_export_spec(spec); !problem.empty()) return problem;
  ExportSpec printed = spec_at_resolution(spec, max_print_dpi);
  return compose(printed, progress, max_overlap_bytes, &working_copies(), &cancelled);
}

void keep_print_page(PrintPage page) {
  WaitingPage& waiting = waiting_page();
  std::lock_guard hold(waiting.lock);
  waiting.page = std::move(page);
}

std::optional<PrintPage> take_print_page() {
  WaitingPage& waiting = waiting_page();
  std::lock_guard hold(waiting.lock);
  // Empties the slot explicitly; moving out alone would leave the optional engaged with a drained
  // page.
  return std::exchange(waiting.page, std::nullopt);
}

}  // namespace tavolux
