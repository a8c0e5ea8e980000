/*
 * Checks how an export request is accepted or refused, at two levels. The plain tests call
 * validate_export_spec and parse_hex directly, with tables of inputs and exact results. The
 * fixture tests send JSON through the export and preview commands, then look at the reply, the
 * files in a temporary directory and the events. They start from a small valid specification and
 * alter it, or the arguments around it, so that a rejection can be traced to the alteration.
 */
#include "render/export_spec.h"

#include <gtest/gtest.h>

#include "render_test_support.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

using test::Commands;
using test::page;

// Holds the inputs of one case and the exact text expected for them. The table fills it by
// position, so the order of the fields matters.
struct ValidationCase {
  std::uint32_t width, height;
  double dpi;
  std::string message;  // empty: valid
};

TEST(ValidateExportSpec, AppliesSizePixelBudgetAndDpiLimitsInOrder) {
  const std::string too_large =
      "output is too large (30000 x 3334px); keep it under 30000px per side and 100 MP";
  const std::string dpi = "DPI must be between 1 and 1200";
  // Expected for 30001 x 0 too, so the test for zero has to come before the limit on a side.
  const std::string zero = "output size must be greater than zero";
  // The two size limits are tried apart. 30000 x 3333 is 99.99 million pixels and passes; 30000 x
  // 3334 is 100.02 million and breaks only the pixel budget; 30001 x 1 breaks only the limit on a
  // side. 10000 x 10000 is exactly 100 million and still passes.
  const ValidationCase cases[] = {
      {30000, 3333, 300, ""},
      {30000, 3334, 300, too_large},
      {30001, 1, 300,
       "output is too large (30001 x 1px); keep it under 30000px per side and 100 MP"},
      {1, 30001, 300,
       "output is too large (1 x 30001px); keep it under 30000px per side and 100 MP"},
      {10000, 10000, 300, ""},
      {10000, 10001, 300,
       "output is too large (10000 x 10001px); keep it under 30000px per side and 100 MP"},
      {0, 500, std::nan(""), zero},  // the DPI is not looked at
      {500, 0, 300, zero},
      {30001, 0, 300, zero},
      {100, 100, 0.5, ""},
      {100, 100, 1200, ""},
      {100, 100, 1200.0001, dpi},
      {100, 100, 0, dpi},
      {100, 100, -72, dpi},
      {100, 100, std::numeric_limits<double>::infinity(), dpi},
      {100, 100, std::nan(""), dpi},
      {30000, 3334, 0, too_large},  // size is checked before the DPI
  };
  for (const auto& c : cases) {
    ExportSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.dpi = c.dpi;
    EXPECT_EQ(validate_export_spec(spec), c.message)
        << c.width << " x " << c.height << " @ " << c.dpi;
  }
}

TEST(ParseHex, ReadsSixAndThreeDigitColoursAndGivesWhiteOtherwise) {
  // Leading # signs are optional and may repeat. Three digits are doubled one by one, so #a1f
  // reads as aa, 11, ff. What is left must be exactly three or six hex digits: a space, a minus
  // sign or a wrong length gives white, not an error.
  const std::pair<std::string, Rgb8> cases[] = {
      {"#FFF", {255, 255, 255}},
      {"fff", {255, 255, 255}},
      {"##ffffff", {255, 255, 255}},
      {"#ffffff", {255, 255, 255}},
      {"#123", {0x11, 0x22, 0x33}},
      {"#a1f", {0xaa, 0x11, 0xff}},
      {"#102030", {0x10, 0x20, 0x30}},
      {"#AbCdEf", {0xab, 0xcd, 0xef}},
      {"000000", {0, 0, 0}},
      {"###000", {0, 0, 0}},
      {"#12345", {255, 255, 255}},
      {"#11223344", {255, 255, 255}},
      {"transparent", {255, 255, 255}},
      {" #000000", {255, 255, 255}},
      {"#000000 ", {255, 255, 255}},
      {"#00000g", {255, 255, 255}},
      {"#-12", {255, 255, 255}},
      {"#", {255, 255, 255}},
      {"", {255, 255, 255}},
  };
  for (const auto& [text, colour] : cases) {
    Rgb8 got = parse_hex(text);
    // The casts make the channels print as numbers; a byte-sized value would be streamed as a
    // character.
    EXPECT_EQ(got, colour) << '"' << text << "\" gave " << int(got.r) << "," << int(got.g) << ","
                           << int(got.b);
  }
}

// The command layer rejects a malformed page description before anything is drawn.
class ExportArguments : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so files and events of one test do not
  // reach the next.
  Commands commands;
  test::TempDir dir;

  // One cell takes a 4 x 4 source area to the whole 8 x 8 page. The value is returned anew, so a
  // caller may damage its copy freely.
  Json good_spec() { return page(8, 8, Json::array({test::cell("", 4, 4, 0, 0, 8, 8)})); }

  // Exports `spec` and expects a rejection naming `key`; no file may appear.
  void expect_rejected(const Json& spec, const std::string& key, int quality = 90) {
    std::string target = dir.file("out.png");
    Reply reply = commands.export_page(spec, target, "png", quality);
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's loop
    // still goes on to its next case.
    ASSERT_TRUE(reply.is_error()) << key;
    EXPECT_NE(reply.error_message().find(key), std::string::npos) << reply.error_message();
    // The directory is shared by all cases of one test, so a file left by one case makes the later
    // ones fail as well.
    EXPECT_TRUE(dir.names().empty());
    EXPECT_TRUE(commands.events().take().empty());
  }
};

TEST_F(ExportArguments, RejectsMissingKeysAndWrongTypes) {
  for (const char* key : {"width", "height", "background", "dpi", "cells"}) {
    // A new specification for each key: with a shared one the damage would pile up and the message
    // could name an earlier key.
    Json spec = good_spec();
    spec.erase(key);
    expect_rejected(spec, key);
  }
  // 4294967296 is 2 to the power of 32, one more than a 32-bit width can hold; it must be refused,
  // not wrapped round to 0.
  const std::pair<const char*, Json> bad_page_values[] = {
      {"width", 12.5},          {"width", -1},  {"width", 4294967296ULL},  {"height", "8"},
      {"background", 0xffffff}, {"dpi", "300"}, {"cells", Json::object()}, {"width", nullptr},
  };
  for (const auto& [key, value] : bad_page_values) {
    Json spec = good_spec();
    spec[key] = value;
    expect_rejected(spec, key);
  }
}

TEST_F(ExportArguments, RejectsBadCellFields) {
  // These keys are required; rot and data are left out of the list because a cell may lack them.
  for (const char* key : {"path", "sx", "sy", "sw", "sh", "dx", "dy", "dw", "dh"}) {
    Json spec = good_spec();
    spec["cells"][0].erase(key);
    expect_rejected(spec, key);
  }
  // 90.0 is refused although its value is whole, because it is a floating-point number in the
  // JSON. 65536 is one more than 16 bits can hold.
  const std::pair<const char*, Json> bad_cell_values[] = {
      {"rot", 90.0}, {"rot", -90}, {"rot", 65536}, {"rot", "90"},
      {"sx", "0"},   {"dw", true}, {"data", 12},   {"path", nullptr},
  };
  for (const auto& [key, value] : bad_cell_values) {
    Json spec = good_spec();
    spec["cells"][0][key] = value;
    expect_rejected(spec, key);
  }
  // Here no key is at fault, so the message has to name the cell by its index.
  Json not_an_object = good_spec();
  not_an_object["cells"][0] = "cell";
  expect_rejected(not_an_object, "cells[0]");
}

TEST_F(ExportArguments, RejectsQualityOutsideAByte) {
  expect_rejected(good_spec(), "quality", 300);
  // The arguments are written out because export_page takes the quality as an int and could not
  // carry 92.5.
  Json args = {
      {"spec", good_spec()}, {"path", dir.file("out.png")}, {"format", "png"}, {"quality", 92.5}};
  Reply reply = commands.call("export_collage", args);
  ASSERT_TRUE(reply.is_error());
  EXPECT_NE(reply.error_message().find("quality"), std::string::npos);
}

TEST_F(ExportArguments, IgnoresUnknownKeysAndTakesNullDataAndMissingRotAsDefaults) {
  Json spec = good_spec();
  spec["comment"] = "ignored";
  // Null counts as absent for data only; the test above expects a null path to be refused.
  spec["cells"][0]["data"] = nullptr;
  spec["cells"][0]["extra"] = {1, 2, 3};
  spec["cells"][0].erase("rot");
  spec["cells"][0]["path"] = dir.file("missing.png");
  Reply reply = commands.export_page(spec, dir.file("out.png"), "png");
  ASSERT_FALSE(reply.is_error()) << reply.error_message();
  // The cell was read from its path (null data), which is missing: one message, file written.
  ASSERT_EQ(reply.json().size(), 1u);
  EXPECT_EQ(reply.json()[0], "open " + dir.file("missing.png") + ": No such file or directory");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"out.png"});
}

TEST_F(ExportArguments, ValidationFailuresWriteNothing) {
  Json spec = good_spec();
  // Both values are well-formed integers, so they get past the reading of the JSON and are refused
  // by the size limits.
  spec["width"] = 30001;
  spec["height"] = 1;
  Reply reply = commands.export_page(spec, dir.file("out.png"), "png");
  ASSERT_TRUE(reply.is_error());
  EXPECT_EQ(reply.error_message(),
            "output is too large (30001 x 1px); keep it under 30000px per side and 100 MP");
  spec = good_spec();
  spec["dpi"] = 0;
  EXPECT_EQ(commands.export_page(spec, dir.file("out.pdf"), "pdf").error_message(),
            "DPI must be between 1 and 1200");
  EXPECT_EQ(commands.preview(spec).error_message(), "DPI must be between 1 and 1200");
  EXPECT_TRUE(dir.names().empty());
  EXPECT_TRUE(commands.events().take().empty());
}

}  // namespace
}  // namespace tavolux
