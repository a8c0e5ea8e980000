#include "render/sheet_split.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavolux {
namespace {

// Printable areas as printers report them: A4 with 5 mm margins, US Letter with a quarter inch.
constexpr MmSize a4_printable{200, 287};
constexpr MmSize letter_printable{203.2, 266.7};
constexpr MmSize a2_portrait{420, 594};
constexpr MmSize a3_portrait{297, 420};

MmSize turned(MmSize size) {
  return {size.height, size.width};
}

struct SplitCase {
  const char* name;
  MmSize page;
  MmSize printable;
  double overlap;
  int rows, columns;
  bool turned;
};

class SplitPoster : public testing::TestWithParam<SplitCase> {};

// The fewest sheets: A2 upright on A4 takes 3 × 3 upright but 4 × 2 turned; A2 across takes 2 × 3
// without overlap, and a fourth column once neighbours share 10 mm.
INSTANTIATE_TEST_SUITE_P(
    Pages, SplitPoster,
    testing::Values(
        SplitCase{"A2_on_A4_overlap_0", a2_portrait, a4_printable, 0, 4, 2, true},
        SplitCase{"A2_on_A4_overlap_10", a2_portrait, a4_printable, 10, 4, 2, true},
        SplitCase{"A2_on_A4_overlap_30", a2_portrait, a4_printable, 30, 4, 2, true},
        SplitCase{"A2_across_on_A4_overlap_0", turned(a2_portrait), a4_printable, 0, 2, 3, false},
        SplitCase{"A2_across_on_A4_overlap_10", turned(a2_portrait), a4_printable, 10, 2, 4, false},
        SplitCase{"A2_across_on_A4_overlap_30", turned(a2_portrait), a4_printable, 30, 2, 4, false},
        SplitCase{"A3_on_A4_overlap_10", a3_portrait, a4_printable, 10, 2, 2, false},
        SplitCase{"A3_across_on_A4_overlap_30", turned(a3_portrait), a4_printable, 30, 2, 2, true},
        SplitCase{"A2_on_Letter_overlap_0", a2_portrait, letter_printable, 0, 4, 2, true},
        SplitCase{"A2_across_on_Letter_overlap_0", turned(a2_portrait), letter_printable, 0, 2, 3,
                  false},
        SplitCase{"A2_across_on_Letter_overlap_30", turned(a2_portrait), letter_printable, 30, 2, 4,
                  false},
        SplitCase{"A3_on_Letter_overlap_10", a3_portrait, letter_printable, 10, 2, 2, false},
        SplitCase{"A3_across_on_Letter_overlap_0", turned(a3_portrait), letter_printable, 0, 2, 2,
                  true},
        // Pages no larger than the paper, either way round: one sheet, no marks.
        SplitCase{"A4_page_on_A4", {190, 280}, a4_printable, 10, 1, 1, false},
        SplitCase{"A4_across_on_A4", {280, 190}, a4_printable, 10, 1, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(SplitPoster, CoversThePageWithTheFewestSheetsSharingTheOverlap) {
  const SplitCase& c = GetParam();
  PosterPlan plan = split_poster(c.page, c.printable, c.overlap);
  EXPECT_EQ(plan.rows, c.rows);
  EXPECT_EQ(plan.columns, c.columns);
  EXPECT_EQ(plan.turned, c.turned);
  ASSERT_EQ(plan.sheets.size(), static_cast<std::size_t>(c.rows * c.columns));

  MmSize paper = plan.turned ? turned(c.printable) : c.printable;
  bool single = plan.sheets.size() == 1;
  double room_for_label = single ? 0 : poster_label_band_mm;
  for (const PosterSheet& sheet : plan.sheets) {
    SCOPED_TRACE(poster_sheet_label(plan, sheet));
    const MmRect& part = sheet.part;
    EXPECT_LE(part.width, paper.width + 1e-9);
    EXPECT_LE(part.height, paper.height - room_for_label + 1e-9);
    // Neighbours share exactly the overlap; the first and last parts reach the page's edges.
    if (sheet.column == 0) EXPECT_DOUBLE_EQ(part.x, 0);
    if (sheet.row == 0) EXPECT_DOUBLE_EQ(part.y, 0);
    if (sheet.column == c.columns - 1) EXPECT_NEAR(part.x + part.width, c.page.width, 1e-9);
    if (sheet.row == c.rows - 1) EXPECT_NEAR(part.y + part.height, c.page.height, 1e-9);
    if (sheet.column > 0) {
      const MmRect& left =
          plan.sheets[static_cast<std::size_t>(sheet.row * c.columns + sheet.column - 1)].part;
      EXPECT_NEAR(left.x + left.width - part.x, c.overlap, 1e-9);
      EXPECT_DOUBLE_EQ(sheet.cut_x, part.x);
    } else {
      EXPECT_LT(sheet.cut_x, 0);
    }
    if (sheet.row > 0) {
      EXPECT_DOUBLE_EQ(sheet.cut_y, part.y);
    } else {
      EXPECT_LT(sheet.cut_y, 0);
    }
    // Two crosses per shared edge, inside the overlap, so none without one.
    int shared_edges = (sheet.column > 0) + (sheet.column + 1 < c.columns) + (sheet.row > 0) +
                       (sheet.row + 1 < c.rows);
    EXPECT_EQ(sheet.crosses.size(), c.overlap > 0 ? 2u * shared_edges : 0u);
    for (const MmPoint& cross : sheet.crosses) {
      EXPECT_GT(cross.x, part.x);
      EXPECT_LT(cross.x, part.x + part.width);
      EXPECT_GT(cross.y, part.y);
      EXPECT_LT(cross.y, part.y + part.height);
    }
  }
}

TEST(SplitPoster, NeighboursCarryTheSameCrossesToLineUp) {
  PosterPlan plan = split_poster(a3_portrait, a4_printable, 10);
  ASSERT_EQ(plan.sheets.size(), 4u);
  const std::vector<MmPoint>& left = plan.sheets[0].crosses;
  const std::vector<MmPoint>& right = plan.sheets[1].crosses;
  int shared = 0;
  for (const MmPoint& a : left) {
    for (const MmPoint& b : right) shared += a.x == b.x && a.y == b.y;
  }
  EXPECT_EQ(shared, 2);
  // The cross sits in the middle of the 10 mm both sheets carry.
  EXPECT_NEAR(right[0].x, plan.sheets[1].part.x + 5, 1e-9);
}

TEST(SplitPoster, AnOverlapBeyondWhatASheetShowsIsHeldToHalfOfIt) {
  // Upright a sheet shows 40 × 40 mm, turned 46 × 34 mm.
  PosterPlan plan = split_poster({600, 30}, {40, 46}, 30);
  ASSERT_GT(plan.columns, 1);
  double held = plan.turned ? 17 : 20;
  EXPECT_NEAR(plan.sheets[0].part.x + plan.sheets[0].part.width - plan.sheets[1].part.x, held,
              1e-9);
}

TEST(SheetTexts, LabelAndCount) {
  PosterPlan plan = split_poster(turned(a2_portrait), a4_printable, 0);
  ASSERT_EQ(plan.sheets.size(), 6u);
  EXPECT_EQ(poster_sheet_label(plan, plan.sheets[1]), "Row 1 · Column 2 of 2 × 3");
  EXPECT_EQ(poster_sheet_label(plan, plan.sheets[5]), "Row 2 · Column 3 of 2 × 3");
  EXPECT_EQ(sheet_count_text(6, "A4"), "6 sheets of A4");
  EXPECT_EQ(sheet_count_text(1, "US Letter"), "1 sheet of US Letter");
}

TEST(FitOnSheet, LargestCentredFitNeverEnlarged) {
  // A2 is a little narrower for its height than A4's printable area: its width limits it.
  MmRect fit = fit_on_sheet(a2_portrait, a4_printable);
  EXPECT_NEAR(fit.width, 200, 1e-9);
  EXPECT_NEAR(fit.height, 594 * 200.0 / 420, 1e-9);
  EXPECT_NEAR(fit.y, (287 - fit.height) / 2, 1e-9);
  EXPECT_DOUBLE_EQ(fit.x, 0);
  MmRect small = fit_on_sheet({100, 150}, a4_printable);
  EXPECT_DOUBLE_EQ(small.width, 100);
  EXPECT_DOUBLE_EQ(small.x, 50);
}

}  // namespace
}  // namespace tavolux
