#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <variant>

#include "commands/event_emitter.h"
#include "render/compose.h"
#include "render/export_spec.h"
#include "render/print_page.h"

namespace tavolux {

// Printers gain nothing from more; the page's own DPI is used when it is lower.
inline constexpr double max_print_dpi = 600;

// The page at `dpi` (never above the page's own): the same cells, their destinations scaled.
ExportSpec spec_at_resolution(const ExportSpec& spec, double dpi);

// Draws the page for printing at the page's DPI or `max_print_dpi`, whichever is lower, from the
// working copies where they suffice, announcing finished cells as `export-progress`. Returns
// `composition_cancelled` once `cancelled` turned true, another message when the page cannot be
// drawn, or the page and the messages of its cells that could not be drawn.
[[nodiscard]] std::variant<Composition, std::string> compose_for_print(
    const ExportSpec& spec, EventEmitter* progress, const std::atomic<bool>& cancelled);

// The one composed page waiting for the window's print operation; a newer one replaces it, so
// no more than one page is held.
void keep_print_page(PrintPage page);
std::optional<PrintPage> take_print_page();

}  // namespace tavolux
