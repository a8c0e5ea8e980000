/*
 * Plans how a page of real size is spread over sheets of paper, and words the labels for them. A
 * page that fits one sheet is settled first. Otherwise a grid is worked out for the paper upright
 * and turned, and the one with fewer sheets is used. Equal overlapping parts are then laid out row
 * by row, with cut positions and alignment crosses in page millimetres.
 */
#include "render/sheet_split.h"

#include <algorithm>
#include <cmath>

namespace tavolux {
namespace {

// Rounding in millimetre sums must not cost a sheet.
constexpr double tolerance_mm = 1e-6;

bool fits(MmSize page, MmSize area) {
  return page.width <= area.width + tolerance_mm && page.height <= area.height + tolerance_mm;
}

// How many parts of at most `usable` cover `length` when neighbours share `overlap`.
int parts_needed(double length, double usable, double overlap) {
  if (length <= usable + tolerance_mm) return 1;
  // The first part covers `usable`, and each further one adds `usable - overlap`. Length 500,
  // usable 200 and overlap 10 give 490 / 190 = 2.58, so 3 parts.
  return static_cast<int>(std::ceil((length - overlap) / (usable - overlap) - tolerance_mm));
}

struct Grid {
  int rows = 1, columns = 1;
  double overlap = 0;
};

Grid grid_for(MmSize page, MmSize usable, double overlap) {
  // Half the usable size as a limit keeps `usable - overlap` above zero for the division. The
  // limit depends on the orientation, so each grid carries its own overlap.
  overlap = std::clamp(overlap, 0.0,
                       std::min({max_poster_overlap_mm, usable.width / 2, usable.height / 2}));
  return {parts_needed(page.height, usable.height, overlap),
          parts_needed(page.width, usable.width, overlap), overlap};
}

// Equal parts, so that no sheet carries a sliver.
double part_length(double length, int parts, double overlap) {
  // Shared strips count twice: 500 in 3 parts with overlap 10 gives 520 / 3 = 173.33. Steps of
  // 163.33 then end the last part at 500.
  return (length + (parts - 1) * overlap) / parts;
}

// Two crosses along each shared edge, at a quarter from either end.
void add_crosses(PosterSheet& sheet, const MmRect& shared, bool vertical) {
  for (double at : {0.25, 0.75}) {
    sheet.crosses.push_back(
        vertical ? MmPoint{shared.x + shared.width / 2, shared.y + shared.height * at}
                 : MmPoint{shared.x + shared.width * at, shared.y + shared.height / 2});
  }
}

}  // namespace

PosterPlan single_sheet(MmSize page) {
  PosterPlan plan;
  plan.sheets.emplace_back().part = {0, 0, page.width, page.height};
  return plan;
}

PosterPlan split_poster(MmSize page, MmSize printable, double overlap) {
  MmSize turned_printable{printable.height, printable.width};
  // Compared with the full printable area, since a single sheet needs no label band.
  if (fits(page, printable) || fits(page, turned_printable)) {
    PosterPlan plan = single_sheet(page);
    plan.turned = !fits(page, printable);
    return plan;
  }
  PosterPlan plan;
  auto usable = [](MmSize area) {
    // The floor of 1 mm keeps the height positive on very low paper.
    return MmSize{area.width, std::max(area.height - poster_label_band_mm, 1.0)};
  };
  Grid upright = grid_for(page, usable(printable), overlap);
  Grid turned = grid_for(page, usable(turned_printable), overlap);
  // On a tie the paper keeps its own orientation.
  plan.turned = turned.rows * turned.columns < upright.rows * upright.columns;
  const Grid& grid = plan.turned ? turned : upright;
  plan.rows = grid.rows;
  plan.columns = grid.columns;

  double width = part_length(page.width, grid.columns, grid.overlap);
  double height = part_length(page.height, grid.rows, grid.overlap);
  double step_x = width - grid.overlap;
  double step_y = height - grid.overlap;
  // Without an overlap the sheets meet edge to edge, leaving no shared strip for crosses.
  bool marks = grid.overlap > 0;
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      PosterSheet sheet;
      sheet.row = row;
      sheet.column = column;
      sheet.part = {column * step_x, row * step_y, width, height};
      const MmRect& part = sheet.part;
      if (column > 0) sheet.cut_x = part.x;
      if (row > 0) sheet.cut_y = part.y;
      if (marks && column > 0) add_crosses(sheet, {part.x, part.y, grid.overlap, height}, true);
      if (marks && column + 1 < grid.columns) {
        // This strip starts where the next column's part begins, so both sheets get their crosses
        // at the same page points.
        add_crosses(sheet, {part.x + step_x, part.y, grid.overlap, height}, true);
      }
      if (marks && row > 0) add_crosses(sheet, {part.x, part.y, width, grid.overlap}, false);
      if (marks && row + 1 < grid.rows) {
        add_crosses(sheet, {part.x, part.y + step_y, width, grid.overlap}, false);
      }
      plan.sheets.push_back(std::move(sheet));
    }
  }
  return plan;
}

MmRect fit_on_sheet(MmSize page, MmSize printable) {
  // The 1.0 prevents enlarging. A 400 × 300 page on a 200 × 280 area scales by 0.5 to 200 × 150,
  // placed at (0, 65).
  double scale = std::min({1.0, printable.width / page.width, printable.height / page.height});
  double width = page.width * scale;
  double height = page.height * scale;
  return {(printable.width - width) / 2, (printable.height - height) / 2, width, height};
}

std::string poster_sheet_label(const PosterPlan& plan, const PosterSheet& sheet) {
  return "Row " + std::to_string(sheet.row + 1) + " \u00b7 Column " +
         std::to_string(sheet.column + 1) + " of " + std::to_string(plan.rows) + " \u00d7 " +
         std::to_string(plan.columns);
}

std::string sheet_count_text(std::size_t sheets, const std::string& paper) {
  return std::to_string(sheets) + (sheets == 1 ? " sheet of " : " sheets of ") + paper;
}

}  // namespace tavolux
