#pragma once

#include <cairo.h>

#include "render/print_page.h"
#include "render/sheet_split.h"

namespace tavolux::gtk {

// The Poster tab's choices.
struct PosterOptions {
  bool across_sheets = false;
  double overlap_mm = default_poster_overlap_mm;
  bool marks = true;
};

// The page's size on paper: its pixels at the resolution it was drawn at.
MmSize page_size_mm(const PrintPage& page);

// The paper and the part of it the printer reaches, in millimetres, in one orientation.
struct Sheet {
  MmSize paper;
  MmSize printable;
};

// How the page goes on the chosen paper: a single unmarked sheet when fitted, and when the page is
// no larger than the paper, either way round (it is then fitted within the printable area).
PosterPlan plan_sheets(const PrintPage& page, const Sheet& sheet, const PosterOptions& options);

// Draws the page fitted on one sheet whose printable area is `printable`, in millimetres from its
// top left corner. The picture goes to cairo in bands, reduced to at most the resolution it was
// drawn at on the sheet, so no copy of the whole page is made.
void draw_fitted_page(cairo_t* cr, const PrintPage& page, MmSize printable);

// Draws one sheet of a poster at actual size (same units), with its marks and label when asked.
void draw_poster_sheet(cairo_t* cr, const PrintPage& page, const PosterPlan& plan,
                       const PosterSheet& sheet, bool marks);

}  // namespace tavolux::gtk
