#pragma once

#include <string>
#include <vector>

namespace tavolux {

// Millimetres throughout: a page printed at its real size over sheets of paper.
struct MmSize {
  double width = 0, height = 0;
};

struct MmRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct MmPoint {
  double x = 0, y = 0;
};

// One sheet of a poster: the part of the page it carries and the marks drawn over it, all in
// page millimetres (the sheet's own origin is the part's top left corner).
struct PosterSheet {
  int row = 0, column = 0;  // from 0
  MmRect part;
  // Where its overlap with the sheet before it begins: cut there and glue over that sheet. Below
  // zero when there is no sheet to the left, or above.
  double cut_x = -1, cut_y = -1;
  // Centres of the alignment crosses, inside the overlaps, shared with the neighbour's.
  std::vector<MmPoint> crosses;
};

struct PosterPlan {
  int rows = 1, columns = 1;
  // Every sheet is turned a quarter against the paper's own orientation.
  bool turned = false;
  std::vector<PosterSheet> sheets;  // row by row
};

// The largest overlap, and the default.
inline constexpr double max_poster_overlap_mm = 30;
inline constexpr double default_poster_overlap_mm = 10;
// The band at the foot of each sheet's printable area that holds its label.
inline constexpr double poster_label_band_mm = 6;
// Side of an alignment cross.
inline constexpr double poster_cross_mm = 5;

// The whole page on one sheet, without marks.
PosterPlan single_sheet(MmSize page);

// Splits `page` over as few sheets as cover it, each showing at most `printable` (the paper's
// printable area in its own orientation) less the label band, neighbours sharing `overlap`
// millimetres. The sheets may all be turned when that takes fewer. A page that fits the printable
// area, either way round, takes one sheet without marks. `overlap` is taken between 0 and the
// largest, and is never more than half of what a sheet shows.
PosterPlan split_poster(MmSize page, MmSize printable, double overlap);

// Where the page goes when fitted on one sheet: as large as the printable area allows but never
// larger than itself, centred.
MmRect fit_on_sheet(MmSize page, MmSize printable);

// "Row 1 · Column 2 of 2 × 3".
std::string poster_sheet_label(const PosterPlan& plan, const PosterSheet& sheet);

// "6 sheets of A4", "1 sheet of A4".
std::string sheet_count_text(std::size_t sheets, const std::string& paper);

}  // namespace tavolux
