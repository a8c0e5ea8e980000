/*
 * Lays a drawn page out on paper and paints it through cairo in millimetres. plan_sheets decides
 * between one sheet, one turned sheet and a split poster; the drawing functions then turn the
 * wanted part of the page into pixel spans and a target rectangle for paint_pixels. That averages
 * source pixels down to the needed resolution and paints them in bands, which limits memory.
 * Poster positions are given on the whole page, so drawing a sheet subtracts that sheet's own
 * origin.
 */
#include "print/print_sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tavolux::gtk {
namespace {

constexpr double mm_per_inch = 25.4;
// Rows of the picture handed to cairo at a time: a band of a 30000-pixel-wide page is about 30 MB.
constexpr std::uint32_t band_rows = 256;
constexpr double mark_line_mm = 0.15;
constexpr double label_size_mm = 3;

struct PixelSpan {
  std::uint32_t first = 0, count = 0;
};

double pixels_per_mm(const PrintPage& page) {
  return page.dpi / mm_per_inch;
}

// Where each of `parts` output pixels starts in `source`; one more entry ends the last.
std::vector<std::uint32_t> footprints(PixelSpan source, std::uint32_t parts) {
  // A span of 5 pixels starting at 10, in 2 parts, gives 10, 12, 15. The product is taken in 64
  // bits, as 70000 × 70000 no longer fits in 32.
  std::vector<std::uint32_t> starts(parts + 1);
  for (std::uint32_t i = 0; i <= parts; ++i) {
    starts[i] = source.first + static_cast<std::uint32_t>(std::uint64_t{i} * source.count / parts);
  }
  return starts;
}

// One band of the picture as cairo takes it, each pixel the mean of the source pixels it covers.
cairo_surface_t* band_surface(const Raster& canvas, const std::vector<std::uint32_t>& columns,
                              const std::vector<std::uint32_t>& rows, std::uint32_t first_row,
                              std::uint32_t row_count) {
  auto width = static_cast<int>(columns.size() - 1);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, static_cast<int>(row_count));
  // cairo wants a flush before its pixels are written directly and mark_dirty afterwards;
  // otherwise it may paint from stale contents.
  cairo_surface_flush(surface);
  unsigned char* out = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t r = 0; r < row_count; ++r) {
    std::uint32_t y0 = rows[first_row + r];
    std::uint32_t y1 = std::max(rows[first_row + r + 1], y0 + 1);
    auto* pixel = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t{stride} * r);
    for (int c = 0; c < width; ++c) {
      std::uint32_t x0 = columns[c];
      std::uint32_t x1 = std::max(columns[c + 1], x0 + 1);
      std::uint32_t sum[3] = {0, 0, 0};
      for (std::uint32_t y = y0; y < y1; ++y) {
        const std::uint8_t* p = canvas.row(y) + std::size_t{x0} * 3;
        for (std::uint32_t x = x0; x < x1; ++x, p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      std::uint32_t n = (y1 - y0) * (x1 - x0);
      // RGB24 holds a pixel as a native 32-bit word with red in bits 16 to 23, so the shifts suit
      // either byte order. The division rounds down: 10 and 13 average to 11.
      pixel[c] = (sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Paints the pixels `across` × `down` of the page into `to` (millimetres), reduced to at most
// `most_per_mm` pixels a millimetre, band by band.
void paint_pixels(cairo_t* cr, const PrintPage& page, PixelSpan across, PixelSpan down, MmRect to,
                  double most_per_mm) {
  // At 10 pixels a millimetre, 4000 pixels over 100 mm become 1000, while 800 stay 800, so pixels
  // are never added. The minimum is taken as a double, before the cast, so a huge product cannot
  // overflow. `count` must be at least 1 for the clamp's bounds to be in order.
  auto reduced = [most_per_mm](std::uint32_t count, double mm) {
    double most = std::ceil(mm * most_per_mm);
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::min<double>(count, most)), 1,
                                     count);
  };
  std::uint32_t width = reduced(across.count, to.width);
  std::uint32_t height = reduced(down.count, to.height);
  std::vector<std::uint32_t> columns = footprints(across, width);
  std::vector<std::uint32_t> rows = footprints(down, height);
  for (std::uint32_t first = 0; first < height; first += band_rows) {
    std::uint32_t count = std::min(band_rows, height - first);
    cairo_surface_t* band = band_surface(page.canvas, columns, rows, first, count);
    cairo_save(cr);
    // The offset comes from the whole height, so rounding does not build up from band to band: 600
    // rows go as 256, 256 and 88, starting at 0, 256/600 and 512/600 of the height. Translating
    // before scaling keeps it in millimetres.
    cairo_translate(cr, to.x, to.y + to.height * first / height);
    cairo_scale(cr, to.width / width, to.height / height);
    cairo_set_source_surface(cr, band, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(band);
  }
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

void draw_marks(cairo_t* cr, const PosterSheet& sheet) {
  const MmRect& part = sheet.part;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, mark_line_mm);
  // A negative cut position means there is no cut line in that direction.
  if (sheet.cut_x >= 0) line(cr, sheet.cut_x - part.x, 0, sheet.cut_x - part.x, part.height);
  if (sheet.cut_y >= 0) line(cr, 0, sheet.cut_y - part.y, part.width, sheet.cut_y - part.y);
  // White under black, so a cross shows on dark and light photos alike.
  for (double width : {mark_line_mm * 3, mark_line_mm}) {
    // The first pass is 0.45 mm wide and white, the second 0.15 mm and black, which leaves a white
    // rim of 0.15 mm on either side.
    double shade = width > mark_line_mm ? 1 : 0;
    cairo_set_source_rgb(cr, shade, shade, shade);
    cairo_set_line_width(cr, width);
    for (const MmPoint& cross : sheet.crosses) {
      double x = cross.x - part.x;
      double y = cross.y - part.y;
      double half = poster_cross_mm / 2;
      line(cr, x - half, y, x + half, y);
      line(cr, x, y - half, x, y + half);
    }
  }
  cairo_restore(cr);
}

void draw_label(cairo_t* cr, const PosterPlan& plan, const PosterSheet& sheet) {
  std::string label = poster_sheet_label(plan, sheet);
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, label_size_mm);
  // cairo places text by its baseline, so going a third of the letter size (1 mm) below the middle
  // of the band roughly centres the label in it.
  cairo_move_to(cr, 0, sheet.part.height + poster_label_band_mm / 2 + label_size_mm / 3);
  cairo_show_text(cr, label.c_str());
  cairo_restore(cr);
}

}  // namespace

MmSize page_size_mm(const PrintPage& page) {
  return {page.canvas.width() / pixels_per_mm(page), page.canvas.height() / pixels_per_mm(page)};
}

PosterPlan plan_sheets(const PrintPage& page, const Sheet& sheet, const PosterOptions& options) {
  MmSize size = page_size_mm(page);
  MmSize paper = sheet.paper;
  // A page printed to its paper's own size would lose only the printer's margins.
  constexpr double tolerance_mm = 1;
  auto within = [&size](double width, double height) {
    return size.width <= width + tolerance_mm && size.height <= height + tolerance_mm;
  };
  // The upright test comes first, so a page that fits both ways is not turned. With the tolerance,
  // a 210.5 mm page still fits 210 mm paper.
  if (!options.across_sheets || within(paper.width, paper.height)) return single_sheet(size);
  if (within(paper.height, paper.width)) {
    PosterPlan plan = single_sheet(size);
    plan.turned = true;
    return plan;
  }
  // The printer cannot reach the margins, so the split works with the printable part and not with
  // the paper.
  return split_poster(size, sheet.printable, options.overlap_mm);
}

void draw_fitted_page(cairo_t* cr, const PrintPage& page, MmSize printable) {
  MmRect to = fit_on_sheet(page_size_mm(page), printable);
  paint_pixels(cr, page, {0, page.canvas.width()}, {0, page.canvas.height()}, to,
               pixels_per_mm(page));
}

void draw_poster_sheet(cairo_t* cr, const PrintPage& page, const PosterPlan& plan,
                       const PosterSheet& sheet, bool marks) {
  const MmRect& part = sheet.part;
  double per_mm = pixels_per_mm(page);
  auto span = [per_mm](double from, double length, std::uint32_t limit) {
    // Rounds outwards to whole pixels: at 10 pixels a millimetre, 50 mm from 19.96 covers pixels
    // 199 up to 700. The clamps keep the span inside the page and at least one pixel long.
    auto first =
        static_cast<std::uint32_t>(std::clamp(std::floor(from * per_mm), 0.0, limit - 1.0));
    auto end = static_cast<std::uint32_t>(
        std::clamp(std::ceil((from + length) * per_mm), first + 1.0, double(limit)));
    return PixelSpan{first, end - first};
  };
  PixelSpan across = span(part.x, part.width, page.canvas.width());
  PixelSpan down = span(part.y, part.height, page.canvas.height());
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, part.width, part.height);
  cairo_clip(cr);
  // After that rounding the picture may start slightly before the sheet's edge, in the same
  // example at 19.9 - 19.96 = -0.06 mm; the clip cuts off the excess.
  MmRect to{across.first / per_mm - part.x, down.first / per_mm - part.y, across.count / per_mm,
            down.count / per_mm};
  paint_pixels(cr, page, across, down, to, per_mm);
  // Lifts the clip before the label is drawn, since the label lies below the clipped area. Each
  // sheet of a split poster gets its label whatever `marks` says.
  cairo_restore(cr);
  if (plan.sheets.size() == 1) return;
  if (marks) draw_marks(cr, sheet);
  draw_label(cr, plan, sheet);
}

}  // namespace tavolux::gtk
