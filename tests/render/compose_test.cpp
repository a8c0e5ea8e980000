/*
 * Draws pages of photo cells and checks the resulting pixels, cell messages and progress events.
 * Most tests write small pictures into a temporary folder, describe a page as JSON, run the
 * preview or export command on it and decode what comes back. The preview replies with the picture
 * itself, while the export writes page.png into the folder and replies with the messages of cells
 * that could not be drawn, so the file has to be read back separately. The final test draws
 * nothing and looks only at how cells are grouped by the picture they need.
 */
#include "render/compose.h"
#include "base/vips_runtime.h"

#include <gtest/gtest.h>

#include <set>

#include <vips/vips8>

#include "file_bytes.h"
#include "photo/decode_oriented.h"
#include "render_test_support.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

using test::cell;
using test::page;
using test::Pixels;
using test::Rgb;

constexpr Rgb black{0, 0, 0};
constexpr Rgb red{255, 0, 0};
constexpr Rgb blue{0, 0, 255};

// The rectangle must lie inside `in`, as nothing is clamped here.
Pixels crop(const Pixels& in, int x0, int y0, int w, int h) {
  Pixels out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out.set(x, y, in.at(x0 + x, y0 + y));
  }
  return out;
}

class ComposePage : public ::testing::Test {
 protected:
  test::Commands commands;
  test::TempDir dir;

  // Saves `pixels` as a PNG in the test folder and returns its path.
  std::string png(const std::string& name, const Pixels& pixels) {
    std::string path = dir.file(name + ".png");
    test::save(pixels, path);
    return path;
  }

  // An error reply fails the test but still returns an empty picture: ASSERT_TRUE cannot be used
  // in a function that returns a value. The message is asked for only when the reply is an error.
  Pixels preview(const Json& spec) {
    Reply reply = commands.preview(spec);
    EXPECT_TRUE(reply.is_bytes()) << (reply.is_error() ? reply.error_message() : "");
    if (!reply.is_bytes()) return {};
    return test::decode_image(reply.raw());
  }

  // Exports as PNG and returns the cell messages.
  std::vector<std::string> export_messages(const Json& spec) {
    // Every export goes to the same page.png, so a test that wants the drawn page must decode it
    // before it exports again.
    Reply reply = commands.export_page(spec, dir.file("page.png"), "png");
    EXPECT_FALSE(reply.is_error()) << reply.error_message();
    if (reply.is_error()) return {};
    return reply.json().get<std::vector<std::string>>();
  }
};

TEST_F(ComposePage, RoundsThePositionHalfAwayFromZeroAndCutsWhatLeavesThePage) {
  Pixels source = test::numbered(20, 1);
  std::string path = png("row", source);
  struct Case {
    double dx;
    int first_page_column;  // where source column 0 lands
  };
  // Ties go away from zero: 2.5 lands on column 3 and -0.5 on column -1. With -10.4 the cell
  // starts at column -10, so page column 0 shows source column 10 and page columns 10 to 19 stay
  // black.
  for (Case c : {Case{-10.4, -10}, Case{2.5, 3}, Case{-0.5, -1}, Case{2.4999, 2}, Case{0, 0}}) {
    Pixels out = preview(page(20, 1, Json::array({cell(path, 20, 1, c.dx, 0, 20, 1)}), "#000"));
    // Stops here on a wrong width, since the loop below reads 20 columns.
    ASSERT_EQ(out.width, 20);
    for (int x = 0; x < 20; ++x) {
      int column = x - c.first_page_column;
      Rgb expected = column >= 0 && column < 20 ? source.at(column, 0) : black;
      EXPECT_EQ(out.at(x, 0), expected) << "dx " << c.dx << ", page column " << x;
    }
  }
}

TEST_F(ComposePage, TinyDestinationsStillDrawOnePixel) {
  std::string path = png("red", Pixels(3, 3, red));
  // 0.3 rounds to nothing, 0 is nothing and -4 would reach backwards, yet each must fill exactly
  // the pixel at (4, 1). The neighbours to the right, below and left are checked to stay
  // background.
  for (double size : {0.3, 0.0, -4.0}) {
    Pixels out = preview(page(6, 3, Json::array({cell(path, 3, 3, 4, 1, size, size)}), "#000"));
    EXPECT_EQ(out.at(4, 1), red) << size;
    EXPECT_EQ(out.at(5, 1), black) << size;
    EXPECT_EQ(out.at(4, 2), black) << size;
    EXPECT_EQ(out.at(3, 1), black) << size;
  }
}

// rotated(x, y) of a w × h upright picture turned clockwise by `turns` quarter turns.
Rgb turned_pixel(const Pixels& upright, int turns, int x, int y) {
  // These are the upright sizes. After an odd number of turns the drawn picture is h wide and w
  // high, so x runs to h - 1 and y to w - 1. For a 5 × 3 picture turned once, drawn (0, 0) comes
  // from upright (0, 2), the bottom left corner; turned three times, it comes from (4, 0), the top
  // right one.
  int w = upright.width, h = upright.height;
  switch (turns) {
    case 1:
      return upright.at(y, h - 1 - x);
    case 2:
      return upright.at(w - 1 - x, h - 1 - y);
    case 3:
      return upright.at(w - 1 - y, x);
    default:
      return upright.at(x, y);
  }
}

TEST_F(ComposePage, RotatesByQuarterTurnsModulo360AndIgnoresOtherAngles) {
  Pixels source = test::numbered(5, 3);
  std::string path = png("turn", source);
  // Whole circles are taken off first: 450 leaves 90 and 630 leaves 270. 65535 leaves 15, which is
  // no quarter turn, so it draws upright like 45 and 359.
  const std::pair<int, int> cases[] = {{0, 0},  {90, 1},  {180, 2}, {270, 3},   {450, 1},
                                       {45, 0}, {360, 0}, {630, 3}, {65535, 0}, {359, 0}};
  for (auto [rot, turns] : cases) {
    // The source rectangle is given in the turned picture, so its sides swap with odd turns. Page,
    // source and destination have the same size, which means no resampling and lets the pixels be
    // compared exactly.
    int w = turns % 2 ? 3 : 5, h = turns % 2 ? 5 : 3;
    Json c = cell(path, w, h, 0, 0, w, h);
    c["rot"] = rot;
    Pixels out = preview(page(std::uint32_t(w), std::uint32_t(h), Json::array({c})));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(out.at(x, y), turned_pixel(source, turns, x, y))
            << "rot " << rot << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(ComposePage, SourceRectanglesAreMovedOrCutAtThePhotoEdges) {
  std::string path = png("grid", test::numbered(10, 10));
  // The destination is the same 8 × 6 for every rectangle, so two calls can only agree throughout
  // if they end up with the same source pixels.
  auto drawn = [&](double sx, double sy, double sw, double sh) {
    Json c = cell(path, sw, sh, 0, 0, 8, 6);
    c["sx"] = sx;
    c["sy"] = sy;
    return preview(page(8, 6, Json::array({c})));
  };
  // Each pair must draw the same picture.
  const std::array<std::array<double, 4>, 2> equivalent[] = {
      {{{-5, -3, 4, 3}, {0, 0, 4, 3}}},        // starts outside: moved, size kept
      {{{8, 7, 4, 6}, {8, 7, 2, 3}}},          // reaches past the edge: cut there
      {{{15, 20, 3, 3}, {9, 9, 1, 1}}},        // starts beyond: last column and row
      {{{2.4, 2.5, 3.6, 0.2}, {2, 3, 4, 1}}},  // rounding, and at least one pixel
      {{{1e300, -1e300, 1e300, 1e300}, {9, 0, 1, 10}}},
  };
  // Traced on the 10 × 10 grid: 8 + 4 passes the edge, so the width is cut to 2. A start of 2.4,
  // 2.5 rounds to 2, 3, and a size of 3.6 × 0.2 becomes 4 × 1. A start at 1e300 falls back to
  // column 9 with one column left, and one at -1e300 moves to row 0 with all ten rows.
  for (const auto& pair : equivalent) {
    auto [a, b] = pair;
    EXPECT_EQ(test::max_difference(drawn(a[0], a[1], a[2], a[3]), drawn(b[0], b[1], b[2], b[3])), 0)
        << a[0] << "," << a[1] << " " << a[2] << "x" << a[3];
  }
}

TEST_F(ComposePage, LaterCellsCoverEarlierOnesWhateverTheThreadTiming) {
  std::string red_path = png("red", Pixels(4, 4, red));
  std::string blue_data = test::png_base64(Pixels(4, 4, blue));
  Json cells = Json::array();
  // An odd count makes the last cell, number 40, a red one. The red cells share one file while the
  // blue ones between them carry their own data, so drawing in the order in which sources become
  // ready could leave blue on top.
  for (int i = 0; i < 41; ++i) {
    Json c = cell(red_path, 4, 4, 0, 0, 10, 10);
    if (i % 2) c["data"] = blue_data;
    cells.push_back(c);
  }
  Pixels out = preview(page(10, 10, cells));
  EXPECT_EQ(out.at(0, 0), red);
  EXPECT_EQ(out.at(9, 9), red);

  // The first cell covers pixels 0 to 5 both ways and the second 3 to 8. So (4, 4) belongs to both
  // and shows the order, while (1, 1) and (8, 8) belong to one cell each.
  Json overlapping =
      Json::array({cell(red_path, 4, 4, 0, 0, 6, 6), cell(red_path, 4, 4, 3, 3, 6, 6)});
  overlapping[1]["data"] = blue_data;
  Pixels forward = preview(page(10, 10, overlapping));
  EXPECT_EQ(forward.at(4, 4), blue);
  EXPECT_EQ(forward.at(1, 1), red);
  std::swap(overlapping[0], overlapping[1]);
  Pixels backward = preview(page(10, 10, overlapping));
  EXPECT_EQ(backward.at(4, 4), red);
  EXPECT_EQ(backward.at(8, 8), blue);
}

TEST_F(ComposePage, CellsThatCannotBeDrawnAreReportedAndLeftBlank) {
  std::string good = png("good", Pixels(2, 2, red));
  std::string text_file = dir.file("notes.jpg");
  test::write_bytes(text_file, "not a picture");
  std::string missing = dir.file("gone.jpg");

  auto with_data = [&](std::string data) {
    Json c = cell(missing, 2, 2, 0, 0, 4, 4);  // the path is ignored when data is present
    c["data"] = std::move(data);
    return c;
  };
  struct Case {
    Json cell;
    std::string prefix;
  };
  // The prefix tells which step failed. Text that breaks the base64 rules fails at "decode
  // generated cell", and well-formed base64 that holds no picture at "open generated cell".
  // Messages about files name the path instead.
  const Case cases[] = {
      {cell(missing, 2, 2, 0, 0, 4, 4), "open " + missing + ": No such file or directory"},
      {cell(text_file, 2, 2, 0, 0, 4, 4), "decode " + text_file + ": "},
      {cell(dir.file(""), 2, 2, 0, 0, 4, 4), "read " + dir.file("") + ": "},
      {with_data("Zg"), "decode generated cell: "},
      {with_data("Zh=="), "decode generated cell: "},
      {with_data(""), "open generated cell: "},
      {with_data("aGVsbG8="), "open generated cell: "},
  };
  for (const auto& c : cases) {
    // The bad cell sits between two good ones; only its own area stays background.
    Json spec = page(
        12, 4, Json::array({cell(good, 2, 2, 0, 0, 4, 4), c.cell, cell(good, 2, 2, 8, 0, 4, 4)}),
        "#000");
    std::vector<std::string> messages = export_messages(spec);
    ASSERT_EQ(messages.size(), 1u) << c.prefix;
    EXPECT_EQ(messages[0].substr(0, c.prefix.size()), c.prefix);
    // A prefix ending in a colon and a space must be followed by a reason, whose wording is left
    // open.
    if (c.prefix.ends_with(": ")) EXPECT_GT(messages[0].size(), c.prefix.size());
    Pixels out = test::decode_file(dir.file("page.png"));
    // The three cells are 4 pixels wide and start at columns 0, 4 and 8, so columns 1, 5 and 9
    // each sample one of them.
    EXPECT_EQ(out.at(1, 1), red);
    EXPECT_EQ(out.at(5, 1), black) << c.prefix;
    EXPECT_EQ(out.at(9, 1), red);
  }
}

TEST_F(ComposePage, GeneratedCellsIgnoreThePathAndDropAlpha) {
  // A transparent pixel shows its stored colour; nothing is blended over the background.
  vips::VImage rgba =
      vips::VImage::black(2, 1, vips::VImage::option()->set("bands", 4))
          .new_from_image({0, 200, 0, 0})
          .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  // The path leads to a red picture, so a green pixel proves that the data was used.
  Json c = cell(png("red", Pixels(2, 1, red)), 2, 1, 0, 0, 2, 1);
  c["data"] = test::png_base64(rgba);
  // The background is white, so blending a pixel with alpha 0 would show white here.
  Pixels out = preview(page(2, 1, Json::array({c}), "#fff"));
  EXPECT_EQ(out.at(0, 0), (Rgb{0, 200, 0}));
}

TEST_F(ComposePage, ThreeMissingPhotosGiveThreeMessagesAndTheFileIsStillWritten) {
  Json cells = Json::array();
  for (int i = 0; i < 3; ++i)
    cells.push_back(cell(dir.file("missing" + std::to_string(i) + ".jpg"), 2, 2, i * 4, 0, 4, 4));
  std::vector<std::string> messages = export_messages(page(12, 4, cells, "#102030"));
  // Sets are compared because the order of the messages is not part of what is checked.
  std::set<std::string> got(messages.begin(), messages.end());
  std::set<std::string> expected;
  for (int i = 0; i < 3; ++i) {
    expected.insert("open " + dir.file("missing" + std::to_string(i) + ".jpg") +
                    ": No such file or directory");
  }
  EXPECT_EQ(got, expected);
  Pixels out = test::decode_file(dir.file("page.png"));
  // The last pixel lies in the third missing cell, which covers columns 8 to 11, so it must show
  // the page's background.
  EXPECT_EQ(out.at(11, 3), (Rgb{0x10, 0x20, 0x30}));
}

TEST_F(ComposePage, EmptyCellListGivesThePlainBackgroundAndNoProgress) {
  Reply reply =
      commands.export_page(page(5, 4, Json::array(), "#123"), dir.file("page.png"), "png");
  ASSERT_FALSE(reply.is_error()) << reply.error_message();
  EXPECT_EQ(reply.json(), Json::array());
  Pixels out = test::decode_file(dir.file("page.png"));
  // Each digit of the short colour is doubled: #123 means 0x11, 0x22, 0x33.
  EXPECT_EQ(test::max_difference(out, Pixels(5, 4, {0x11, 0x22, 0x33})), 0);
  EXPECT_TRUE(commands.events().take().empty());
}

TEST_F(ComposePage, ExportAnnouncesEveryCellOnceWithCountsFromOneToTotal) {
  std::string good = png("good", Pixels(2, 2, red));
  Json cells = Json::array();
  for (int i = 0; i < 9; ++i) {
    // Cells 3 and 7 point to the missing file, which gives the two messages expected below. They
    // still count towards the progress total of nine.
    cells.push_back(cell(i % 4 == 3 ? dir.file("missing.jpg") : good, 2, 2, i, 0, 1, 1));
  }
  // Empties the record, so that the events taken after the export are its own.
  commands.events().take();
  EXPECT_EQ(export_messages(page(9, 1, cells)).size(), 2u);
  auto events = commands.events().take();
  ASSERT_EQ(events.size(), 9u);
  std::set<std::uint64_t> seen;
  for (const auto& [name, payload] : events) {
    EXPECT_EQ(name, "export-progress");
    std::uint64_t current = payload["current"];
    // Comparing the whole text also fixes the order of the members and rules out extra ones.
    EXPECT_EQ(payload.dump(),
              R"({"current":)" + std::to_string(current) + R"(,"total":9,"name":""})");
    seen.insert(current);
  }
  // Nine different numbers with 1 as the smallest and 9 as the largest can only be 1 to 9, in
  // whatever order they were announced.
  EXPECT_EQ(seen.size(), 9u);
  EXPECT_EQ(*seen.begin(), 1u);
  EXPECT_EQ(*seen.rbegin(), 9u);
  // The preview announces nothing.
  preview(page(9, 1, cells));
  EXPECT_TRUE(commands.events().take().empty());
}

TEST_F(ComposePage, HugeAndDegenerateRectanglesNeverCostMoreThanThePage) {
  Pixels source = test::numbered(10, 10);
  std::string path = png("grid", source);
  struct Case {
    double sx, sy, sw, sh, dx, dy, dw, dh;
    bool draws;  // whether anything lands on the page
  };
  const Case cases[] = {
      // A destination of 4e9 × 4e9 pixels: only the 16 × 16 on the page may be made.
      {0, 0, 10, 10, -2e9, -2e9, 4e9, 4e9, true},
      {0, 0, 10, 10, -1e300, -1e300, 1e300, 1e300, false},
      {0, 0, 10, 10, -1e300, -1e300, 2e300, 2e300, false},
      {0, 0, 10, 10, 1e300, 0, 5, 5, false},
      {0, 0, 10, 10, -1e300, 0, 5, 5, false},
      {0, 0, 10, 10, 16, 16, 5, 5, false},
      {0, 0, 10, 10, -5, -5, 5, 5, false},
      {0, 0, -10, -10, 3, 3, -2, -2, true},
      {-1e18, -1e18, 0, 0, 0, 0, 16, 16, true},
      {5, 5, 1e12, 1e12, 0, 0, 16, 16, true},
  };
  for (const auto& c : cases) {
    Json j = {{"path", path}, {"sx", c.sx}, {"sy", c.sy}, {"sw", c.sw}, {"sh", c.sh},
              {"dx", c.dx},   {"dy", c.dy}, {"dw", c.dw}, {"dh", c.dh}};
    // A cell that misses the page is no error, so the message list must be empty even where
    // nothing is drawn. Cells that start at 16 or end at 0 just miss the 16 × 16 page, and sizes
    // of -10 and -2 both count as one pixel.
    std::vector<std::string> messages = export_messages(page(16, 16, Json::array({j}), "#000"));
    EXPECT_TRUE(messages.empty()) << c.dx << "," << c.dw;
    Pixels out = test::decode_file(dir.file("page.png"));
    bool touched = test::max_difference(out, Pixels(16, 16, black)) > 0;
    EXPECT_EQ(touched, c.draws) << c.dx << "," << c.dy << " " << c.dw << "x" << c.dh;
  }
}

TEST_F(ComposePage, AOneHundredMegapixelPageRenders) {
  std::string path = png("red", Pixels(2, 2, red));
  Reply reply = commands.preview(
      page(10000, 10000, Json::array({cell(path, 2, 2, 9998, 9998, 2, 2)}), "#000"));
  ASSERT_TRUE(reply.is_bytes()) << reply.error_message();
  // Read back only the corner, streaming through the rows rather than holding 300 MB again.
  vips::VImage image =
      vips::VImage::new_from_buffer(reply.raw().data(), reply.raw().size(), "",
                                    vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
  ASSERT_EQ(image.width(), 10000);
  ASSERT_EQ(image.height(), 10000);
  // The cut starts at 9997, so (2, 2) is the page's last pixel, inside the cell that begins at
  // 9998, and (0, 2) is the column just left of it. Sequential access allows a single pass from
  // top to bottom, and this is that pass.
  Pixels out = test::pixels_of(image.extract_area(9997, 9997, 3, 3));
  EXPECT_EQ(out.at(2, 2), red);
  EXPECT_EQ(out.at(0, 2), black);
}

// Reference: the full-resolution photo, turned, cut and resampled with libvips' Lanczos3.
Pixels reference_render(const std::string& path, int turns, int sx, int sy, int sw, int sh, int dw,
                        int dh) {
  vips::VImage full = vips::VImage::new_from_file(path.c_str());
  // Turns before cutting, because the source rectangle refers to the turned picture. One quarter
  // turn is the only one handled; other values leave the photo upright.
  if (turns == 1) full = full.rot90();
  vips::VImage cut = full.extract_area(sx, sy, sw, sh);
  // Width and height are scaled separately, as 160 / 1600 = 0.1 across. A gap of 0 turns off the
  // quick box shrink that libvips may otherwise do first, so the reference is pure Lanczos3.
  vips::VImage resized = cut.resize(double(dw) / sw, vips::VImage::option()
                                                         ->set("vscale", double(dh) / sh)
                                                         ->set("kernel", VIPS_KERNEL_LANCZOS3)
                                                         ->set("gap", 0.0));
  return test::pixels_of(resized);
}

TEST_F(ComposePage, ReducedDecodingGivesTheSamePictureAsFullResolution) {
  ensure_vips_started();
  Pixels photo = test::photo_like(1600, 1200);
  // The same photo is saved under three paths because cells with one path share a decode at the
  // size the most demanding of them needs. Under a single path the enlarged cell would force full
  // resolution on all.
  std::string eighth = dir.file("eighth.jpg"), half = dir.file("half.jpg"),
              full = dir.file("full.jpg");
  for (const auto& path : {eighth, half, full}) test::save(photo, path, 95);
  // Two cells that allow 1/8 share one decode; one of them is turned and cut off-centre, so
  // the mapping into the reduced picture is exercised. Another photo is needed at 1/2.
  Json small = cell(eighth, 1600, 1200, 0, 0, 160, 120);
  // Turned, the photo is 1200 wide and 1600 high, and the rectangle ends at 1100 and 1500, inside
  // it. 800 to 80 is a tenfold reduction, like 1600 to 160 in the cell above, so both allow 1/8.
  Json turned = {{"path", eighth}, {"rot", 90}, {"sx", 300}, {"sy", 500}, {"sw", 800},
                 {"sh", 1000},     {"dx", 0},   {"dy", 130}, {"dw", 80},  {"dh", 100}};
  // 1600 to 720 reduces about 2.2 times, which allows 1/2 but not 1/4.
  Json large = cell(half, 1600, 1200, 200, 0, 720, 540);
  // 40 photo pixels spread over 200 enlarge five times, so nothing less than full resolution will
  // do.
  Json enlarged = {{"path", full}, {"sx", 700}, {"sy", 200}, {"sw", 40}, {"sh", 30},
                   {"dx", 0},      {"dy", 300}, {"dw", 200}, {"dh", 150}};
  Pixels out = preview(page(920, 550, Json::array({small, turned, large, enlarged})));
  struct Check {
    Pixels drawn, expected;
    const char* name;
  };
  const Check checks[] = {
      {crop(out, 0, 0, 160, 120), reference_render(eighth, 0, 0, 0, 1600, 1200, 160, 120), "1/8"},
      {crop(out, 0, 130, 80, 100), reference_render(eighth, 1, 300, 500, 800, 1000, 80, 100),
       "turned"},
      {crop(out, 200, 0, 720, 540), reference_render(half, 0, 0, 0, 1600, 1200, 720, 540), "1/2"},
  };
  for (const auto& c : checks) {
    ASSERT_EQ(c.expected.width, c.drawn.width) << c.name;
    ASSERT_EQ(c.expected.height, c.drawn.height) << c.name;
    // A reduced decode is not the same bit for bit, so the average difference is limited instead
    // of asking for equality.
    EXPECT_LT(test::mean_difference(c.drawn, c.expected), 2.0) << c.name;
  }
  // libvips' Lanczos3 only reduces, so the enlarged cell is checked at one pixel: its first
  // output pixel lies over photo pixel (700, 200).
  Pixels decoded = test::decode_file(full);
  // The limit is wider because the centre of that output pixel lies 0.1 pixels into photo pixel
  // 700, not at its middle, so neighbours are mixed in.
  EXPECT_LT(test::mean_difference(crop(out, 0, 300, 1, 1), crop(decoded, 700, 200, 1, 1)), 12.0);
}

TEST(GroupCellsBySource, SharesOneDecodePerPathAndNeverForGeneratedImages) {
  ExportSpec spec;
  spec.width = spec.height = 1000;
  auto add = [&](std::string path, double sw, double dw, std::optional<std::string> data = {}) {
    ExportCell c;
    c.path = std::move(path);
    c.data = std::move(data);
    c.sw = c.sh = sw;
    c.dw = c.dh = dw;
    spec.cells.push_back(c);
  };
  add("a.jpg", 4000, 500);   // may shrink 8×
  add("b.jpg", 4000, 1000);  // 4×
  add("a.jpg", 4000, 2000);  // 2×: decides for a.jpg
  add("", 10, 10, "Zg==");
  add("", 10, 10, "Zg==");
  add("b.jpg", 100, 400);  // enlarged: full resolution
  // Groups come in the order in which their source first appears, and each lists its cells by
  // index in the page. The smallest shrink in a group wins: 8 and 2 give 2 for a.jpg. For b.jpg, 4
  // meets 100 / 400 = 0.25, which is raised to 1.
  std::vector<SourceGroup> groups = group_cells_by_source(spec);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].cells, (std::vector<std::size_t>{0, 2}));
  EXPECT_DOUBLE_EQ(groups[0].max_shrink, 2.0);
  EXPECT_EQ(groups[1].cells, (std::vector<std::size_t>{1, 5}));
  EXPECT_DOUBLE_EQ(groups[1].max_shrink, 1.0);
  // Cells 3 and 4 have equal data and equal paths, yet each gets a group of its own.
  EXPECT_EQ(groups[2].cells, (std::vector<std::size_t>{3}));
  EXPECT_EQ(groups[3].cells, (std::vector<std::size_t>{4}));
}

}  // namespace
}  // namespace tavolux
