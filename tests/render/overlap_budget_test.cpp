#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "base/vips_runtime.h"
#include "commands/arguments.h"
#include "render/compose.h"
#include "render/export_spec.h"
#include "render_test_support.h"
#include "temp_dir.h"
#include "window_stand_ins.h"

namespace tavolux {
namespace {

using test::Pixels;

struct Composed {
  Pixels canvas;
  std::vector<std::string> errors;
  std::size_t announced = 0;
};

Composed composed(const Json& page, std::size_t max_aside_bytes) {
  Json args = {{"spec", page}};
  ExportSpec spec = read_export_spec(Arguments("test", Json::parse(args.dump())), "spec");
  test::RecordingEvents events;
  auto result = compose(spec, &events, max_aside_bytes);
  auto& composition = std::get<Composition>(result);
  return {test::to_pixels(composition.canvas), composition.cell_errors, events.all().size()};
}

// Cells that overlap are kept aside until the end only while they fit the budget; the others are
// drawn afterwards. Whatever the budget, the page is the same, later cells cover earlier ones,
// every cell is announced once and every failure reported once.
TEST(OverlapBudget, ThePageIsTheSameWhateverTheBudget) {
  ensure_vips_started();
  test::TempDir dir;
  std::vector<std::string> photos;
  for (int i = 0; i < 3; ++i) {
    photos.push_back(dir.file("photo" + std::to_string(i) + ".png"));
    test::save(test::noise(32, 24, static_cast<unsigned>(i + 1)), photos.back());
  }
  Json cells = Json::array();
  for (int i = 0; i < 24; ++i) {
    int column = i % 6, row = i / 6;
    Json cell = test::cell(photos[i % 3], 32, 24, column * 9, row * 7, 20, 15);
    if (i % 5 == 4) cell["rot"] = 90;
    if (i == 7) cell["data"] = test::png_base64(test::numbered(10, 8));
    cells.push_back(cell);
  }
  cells.push_back(test::cell(dir.file("missing.png"), 32, 24, 10, 10, 20, 15));
  // Apart from the others: drawn in place whatever the budget.
  cells.push_back(test::cell(photos[0], 32, 24, 70, 40, 8, 6));
  Json page = test::page(80, 48, cells, "#204060");

  constexpr std::size_t one_picture = std::size_t{20} * 15 * 3;
  Composed unlimited = composed(page, std::numeric_limits<std::size_t>::max());
  ASSERT_EQ(unlimited.errors.size(), 1u);
  EXPECT_EQ(unlimited.announced, cells.size());
  for (std::size_t budget : {std::size_t{0}, one_picture - 1, 3 * one_picture}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    Composed limited = composed(page, budget);
    EXPECT_EQ(test::max_difference(limited.canvas, unlimited.canvas), 0);
    EXPECT_EQ(limited.errors, unlimited.errors);
    EXPECT_EQ(limited.announced, cells.size());
  }
}

}  // namespace
}  // namespace tavolux
