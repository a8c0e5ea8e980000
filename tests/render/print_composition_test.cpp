#include "render/print_composition.h"

#include <gtest/gtest.h>

#include "render_test_support.h"

namespace tavolux {
namespace {

using test::Commands;

// A page of one generated picture filling it, as the page sends its text box.
Json one_picture_page(std::uint32_t side, double dpi) {
  Json cell = test::cell("", 8, 8, 0, 0, side, side);
  cell["data"] = test::png_base64(test::Pixels(8, 8, {200, 40, 40}));
  return test::page(side, side, Json::array({cell}), "#ffffff", dpi);
}

TEST(ComposePrintPage, DrawsAtThePagesDpiOr600WhicheverIsLowerAndKeepsThePage) {
  Commands commands;
  // 600 pixels at 1200 DPI print as 300 at 600 DPI; at 300 DPI the page is drawn as it is.
  for (auto [dpi, expected] : {std::pair{1200.0, 300u}, {300.0, 600u}}) {
    Reply reply = commands.call("compose_print_page", {{"spec", one_picture_page(600, dpi)}});
    ASSERT_FALSE(reply.is_error());
    EXPECT_EQ(reply.json(), Json::array());
    std::optional<PrintPage> page = take_print_page();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->canvas.width(), expected) << dpi;
    EXPECT_EQ(page->dpi, std::min(dpi, max_print_dpi));
    EXPECT_EQ(test::to_pixels(page->canvas).at(10, 10), (test::Rgb{200, 40, 40}));
    EXPECT_FALSE(take_print_page()) << "the page is handed over once";
  }
}

TEST(ComposePrintPage, ACancelBeforeItsTurnLeavesNothingToPrint) {
  // Called in this order, as a page's Cancel right after Print… arrives.
  std::atomic<bool> cancelled{true};
  auto composed = compose_for_print(
      ExportSpec{
          .width = 600,
          .height = 600,
          .background = "#ffffff",
          .dpi = 300,
          .cells = {ExportCell{.path = "/nowhere.jpg", .sw = 8, .sh = 8, .dw = 600, .dh = 600}}},
      nullptr, cancelled);
  ASSERT_TRUE(std::holds_alternative<std::string>(composed));
  EXPECT_EQ(std::get<std::string>(composed), composition_cancelled);

  Commands commands;
  commands.call("compose_print_page", {{"spec", one_picture_page(600, 300)}}).json();
  take_print_page();
  Reply cancel = commands.call("cancel_print_page", Json::object());
  EXPECT_FALSE(cancel.is_error());
  // A cancel reaches only the composition asked for before it.
  Reply next = commands.call("compose_print_page", {{"spec", one_picture_page(600, 300)}});
  EXPECT_EQ(next.json(), Json::array());
  EXPECT_TRUE(take_print_page());
}

}  // namespace
}  // namespace tavolux
