#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "base/raster.h"
#include "commands/event_emitter.h"
#include "photo/working_copies.h"
#include "render/export_spec.h"

namespace tavolux {

struct Composition {
  Raster canvas;
  // One message per cell that could not be drawn, in the order the failures happened.
  std::vector<std::string> cell_errors;
};

// The cells that share one picture: one photo file, or one generated image.
struct SourceGroup {
  std::vector<std::size_t> cells;  // indexes into ExportSpec::cells, ascending
  // The reduction the decoder may apply, judged from the cells alone; checked again once the
  // photo's size is known.
  double max_shrink = 1;
};

// Groups the cells by the picture they show, in the order of each picture's first cell.
std::vector<SourceGroup> group_cells_by_source(const ExportSpec& spec);

// Cells that overlap others are drawn aside and kept until every worker is done, then pasted in
// cell order; together their pictures may take this much (about five A3 pages at 300 dpi). Cells
// beyond it are drawn straight onto the page afterwards, in order, decoding their photos again.
constexpr std::size_t max_overlap_bytes = std::size_t{256} << 20;

// Draws the page: validates the page description, then renders the cells on worker threads;
// where cells overlap, a later one covers an earlier one. With `progress`, announces every
// finished cell as `export-progress`. With `copies`, a photo is drawn from its working copy when
// that has as many pixels as its cells ask for, instead of being decoded again. Once `cancelled`
// turns true the workers stop after their cell and `composition_cancelled` is returned. Returns
// the validation message, or the canvas and the cells' error messages.
[[nodiscard]] std::variant<Composition, std::string> compose(
    const ExportSpec& spec, EventEmitter* progress, std::size_t max_aside_bytes = max_overlap_bytes,
    WorkingCopies* copies = nullptr, const std::atomic<bool>* cancelled = nullptr);

inline constexpr const char* composition_cancelled = "cancelled";

}  // namespace tavolux
