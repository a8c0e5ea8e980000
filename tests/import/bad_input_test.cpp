#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "app/command_table.h"
#include "base/vips_runtime.h"
#include "commands/command_layer.h"
#include "file_bytes.h"
#include "photo/decode_oriented.h"
#include "photo/stored_photo.h"
#include "temp_dir.h"
#include "test_images.h"
#include "window_stand_ins.h"

namespace tavolux {
namespace {

// Awkward and broken files, each given alone to load_images as the page would: every one must
// give one record or one message naming the step and the path, and never bring the call down.
class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ensure_vips_started(); }

  Json load(const std::string& path) { return load_all({path}); }

  Json load_all(const std::vector<std::string>& paths) {
    Reply reply = layer.call_and_wait("load_images", Json{{"paths", paths}});
    EXPECT_FALSE(reply.is_error()) << reply.error_message();
    return reply.is_error() ? Json() : reply.json();
  }

  test::TempDir dir;
  test::RecordingEvents events;
  CommandLayer layer{all_commands(), CommandContext{events, test::no_data_dir}};
};

using vips::VImage;

struct Expected {
  // A record of this upright size, or else an error starting with `step` + " " + path + ": ".
  int width = 0, height = 0;
  std::string step;
  std::string detail;    // when set, part of the error text
  bool damaged = false;  // the record says only part of the file could be read
};

struct BadCase {
  std::string name;
  std::function<void(const std::string& path)> make;
  Expected expected;
};

std::vector<BadCase> bad_cases() {
  VImage photo = test::marked_image(64, 48);
  return {
      {"empty.jpg", [](const auto& p) { test::write_bytes(p, ""); }, {0, 0, "decode"}},
      {"truncated.jpg",
       [](const auto& p) {
         // Large enough that half the file reaches into the compressed pixels.
         VImage noise = VImage::gaussnoise(640, 480).cast(VIPS_FORMAT_UCHAR);
         noise.bandjoin({noise, noise}).jpegsave(p.c_str());
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       },
       // The decoder shows what it could read, as viewers do with a half-copied photo, and the
       // user is told.
       {640, 480, "", "", true}},
      {"cut-photo.jpg",
       [](const auto& p) {
         std::filesystem::copy_file(SHARED_FACES_DIR "/sample1.jpg", p);
         std::filesystem::resize_file(p, std::filesystem::file_size(p) * 6 / 10);
       },
       {1920, 1280, "", "", true}},
      {"truncated.png",
       [](const auto& p) {
         VImage::gaussnoise(300, 200).cast(VIPS_FORMAT_UCHAR).pngsave(p.c_str());
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       },
       {300, 200, "", "", true}},
      {"cut-in-header.jpg",
       [photo](const auto& p) {
         photo.jpegsave(p.c_str());
         std::filesystem::resize_file(p, 20);
       },
       {0, 0, "decode"}},
      {"notes.jpg",
       [](const auto& p) { test::write_bytes(p, "shopping list\n"); },
       {0, 0, "decode"}},
      {"png-data.jpg", [photo](const auto& p) { photo.pngsave(p.c_str()); }, {64, 48}},
      {"folder.jpg",
       [](const auto& p) { std::filesystem::create_directory(p); },
       {0, 0, "read", "Is a directory"}},
      {"missing.jpg", [](const auto&) {}, {0, 0, "open", "No such file or directory"}},
      {"one-pixel.jpg",
       [](const auto& p) {
         test::solid(1, 1, {9, 9, 9}).jpegsave(p.c_str());
       },
       {1, 1}},
      {"one-pixel.png",
       [](const auto& p) {
         test::solid(1, 1, {9, 9, 9}).pngsave(p.c_str());
       },
       {1, 1}},
      {"one-pixel.gif",
       [](const auto& p) {
         test::solid(1, 1, {9, 9, 9}).gifsave(p.c_str());
       },
       {1, 1}},
      {"one-pixel.bmp",
       [](const auto& p) {
         test::save_bmp(test::solid(1, 1, {9, 9, 9}), p);
       },
       {1, 1}},
      {"one-pixel.webp",
       [](const auto& p) {
         test::solid(1, 1, {9, 9, 9}).webpsave(p.c_str());
       },
       {1, 1}},
      {"one-pixel.tif",
       [](const auto& p) {
         test::solid(1, 1, {9, 9, 9}).tiffsave(p.c_str());
       },
       {1, 1}},
      {"cmyk.jpg",
       [](const auto& p) {
         test::solid(40, 30, {0, 255, 255, 0})
             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK))
             .jpegsave(p.c_str());
       },
       {40, 30}},
      {"deep.png",
       [](const auto& p) {
         (test::solid(40, 30, {200, 100, 50, 255}).cast(VIPS_FORMAT_USHORT) * 257)
             .cast(VIPS_FORMAT_USHORT)
             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
             .pngsave(p.c_str());
       },
       {40, 30}},
      {"palette.png",
       [](const auto& p) {
         // Half transparent: a palette keeps no colour for fully transparent pixels.
         test::solid(40, 30, {200, 100, 50, 128})
             .pngsave(p.c_str(), VImage::option()->set("palette", true));
       },
       {40, 30}},
      {"animated.gif",
       [](const auto& p) {
         // Two 40 × 30 frames stacked: red, then blue.
         VImage frames = test::solid(40, 30, {220, 20, 20})
                             .join(test::solid(40, 30, {20, 20, 220}), VIPS_DIRECTION_VERTICAL)
                             .copy();
         frames.set("page-height", 30);
         frames.gifsave(p.c_str());
       },
       {40, 30}},
      {"pages.tif",
       [](const auto& p) {
         VImage pages = test::solid(40, 30, {220, 20, 20})
                            .join(test::solid(40, 30, {20, 20, 220}), VIPS_DIRECTION_VERTICAL)
                            .copy();
         pages.set("page-height", 30);
         pages.tiffsave(p.c_str());
       },
       {40, 30}},
      {"huge-header.png",
       [](const auto& p) { test::save_png_header_only(100000, 100000, p); },
       {0, 0, "decode", "too large"}},
      {"non-utf8-\xFF\xFE.jpg", [photo](const auto& p) { photo.jpegsave(p.c_str()); }, {64, 48}},
      // Only files that start as BMP reach the BMP decoder, which would otherwise pick any of its
      // decoders by content.
      {"drawing.bmp",
       [](const auto& p) {
         test::write_bytes(p, R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>)");
       },
       {0, 0, "decode", "not a BMP image"}},
      {"page.bmp",
       [](const auto& p) { test::write_bytes(p, "%!PS-Adobe-3.0\nshowpage\n"); },
       {0, 0, "decode", "not a BMP image"}},
      {"notes.bmp", [](const auto& p) { test::write_bytes(p, "BMP notes\n"); }, {0, 0, "decode"}},
      {"progressive.jpg",
       [photo](const auto& p) {
         photo.jpegsave(p.c_str(), VImage::option()->set("interlace", true));
       },
       {64, 48}},
      {"bad-crc.png",
       [photo](const auto& p) {
         photo.pngsave(p.c_str());
         std::string bytes = test::read_bytes(p);
         bytes[29] = static_cast<char>(bytes[29] ^ 0xFF);  // the header chunk's CRC
         test::write_bytes(p, bytes);
       },
       {0, 0, "decode"}},
      {"wide.png",
       [](const auto& p) {
         test::solid(65535, 1, {9, 9, 9}).pngsave(p.c_str());
       },
       {65535, 1}},
      {"bomb.png",
       [](const auto& p) {
         // A few kilobytes that would inflate to 400 million pixels.
         VImage::black(20000, 20000).pngsave(p.c_str(), VImage::option()->set("bitdepth", 1));
       },
       {0, 0, "decode", "too large"}},
  };
}

TEST_F(BadInputTest, EachFileGivesOneRecordOrOneMessageNamingStepAndPath) {
  for (const auto& c : bad_cases()) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file(c.name);
    c.make(path);
    Json outcome = load(path);
    ASSERT_TRUE(outcome.is_object());
    if (c.expected.step.empty()) {
      ASSERT_EQ(outcome["errors"].size(), 0u) << outcome["errors"].dump();
      ASSERT_EQ(outcome["loaded"].size(), 1u);
      const Json& photo = outcome["loaded"][0];
      EXPECT_EQ(photo["path"].get<std::string>(), path);
      EXPECT_EQ(photo["width"], c.expected.width);
      EXPECT_EQ(photo["height"], c.expected.height);
      EXPECT_NO_THROW(test::decode_data_url(photo["thumb"].get<std::string>()));
      // Only a damaged photo's record carries the key.
      EXPECT_EQ(photo.contains("damaged"), c.expected.damaged);
      if (c.expected.damaged) EXPECT_EQ(photo["damaged"], true);
    } else {
      ASSERT_EQ(outcome["loaded"].size(), 0u);
      ASSERT_EQ(outcome["errors"].size(), 1u);
      std::string message = outcome["errors"][0];
      std::string prefix = c.expected.step + " " + path + ": ";
      EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
      EXPECT_GT(message.size(), prefix.size()) << message;
      EXPECT_NE(message.find(c.expected.detail), std::string::npos) << message;
    }
  }
}

// All of them in one call, as a folder of damaged files would come: the batch goes on past every
// failure and answers for each path.
TEST_F(BadInputTest, OneBatchAnswersEveryFileInTurn) {
  std::vector<std::string> paths;
  std::map<std::string, Expected> expected;
  for (const auto& c : bad_cases()) {
    std::string path = dir.file(c.name);
    c.make(path);
    paths.push_back(path);
    expected[path] = c.expected;
  }
  Json outcome = load_all(paths);
  ASSERT_EQ(outcome["loaded"].size() + outcome["errors"].size(), paths.size());
  for (const Json& photo : outcome["loaded"]) {
    const Expected& e = expected.at(photo["path"].get<std::string>());
    EXPECT_TRUE(e.step.empty()) << photo["path"];
    EXPECT_EQ(photo["width"], e.width) << photo["path"];
    EXPECT_EQ(photo.contains("damaged"), e.damaged) << photo["path"];
  }
  for (const Json& error : outcome["errors"]) {
    std::string message = error.get<std::string>();
    auto named = std::find_if(expected.begin(), expected.end(), [&](const auto& entry) {
      return message.rfind(entry.second.step + " " + entry.first + ": ", 0) == 0;
    });
    ASSERT_NE(named, expected.end()) << message;
    EXPECT_FALSE(named->second.step.empty()) << message;
    EXPECT_NE(message.find(named->second.detail), std::string::npos) << message;
  }
}

TEST_F(BadInputTest, UnreadableFileFailsToOpen) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::string path = dir.file("locked.jpg");
  test::marked_image(16, 16).jpegsave(path.c_str());
  ::chmod(path.c_str(), 0);
  Json outcome = load(path);
  ASSERT_EQ(outcome["errors"].size(), 1u);
  EXPECT_EQ(outcome["errors"][0].get<std::string>(), "open " + path + ": Permission denied");
}

// Where the colour conversions must not lose the picture: first frame or page, CMYK, 16 bits,
// palettes with transparency (kept unblended).
TEST_F(BadInputTest, ThumbnailsShowTheFirstFrameInItsOwnColours) {
  struct Case {
    std::string name;
    test::Rgb colour;
  };
  const Case cases[] = {
      {"animated.gif", {220, 20, 20}}, {"pages.tif", {220, 20, 20}},    {"cmyk.jpg", {237, 28, 36}},
      {"deep.png", {200, 100, 50}},    {"palette.png", {200, 100, 50}},
  };
  auto all = bad_cases();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = std::find_if(all.begin(), all.end(), [&](auto& b) { return b.name == c.name; });
    std::string path = dir.file(c.name);
    found->make(path);
    Json outcome = load(path);
    ASSERT_EQ(outcome["loaded"].size(), 1u) << outcome.dump();
    auto colour = test::average_colour(
        test::decode_data_url(outcome["loaded"][0]["thumb"].get<std::string>()));
    // CMYK goes through a colour profile, so only its hue is checked closely.
    double tolerance = c.name == "cmyk.jpg" ? 40 : 8;
    EXPECT_NEAR(colour.r, c.colour.r, tolerance);
    EXPECT_NEAR(colour.g, c.colour.g, tolerance);
    EXPECT_NEAR(colour.b, c.colour.b, tolerance);
  }
}

TEST(PixelLimit, RefusesHeadersOverTheLimitBeforeDecoding) {
  ensure_vips_started();
  test::TempDir dir;
  // Just over and just at the limit; neither file holds real pixel data, so only the header
  // is read.
  std::string over = dir.file("over.png"), at = dir.file("at.png");
  test::save_png_header_only(16385, 16384, over);
  test::save_png_header_only(16384, 16384, at);
  auto no_shrink = [](int, int) { return 1.0; };
  auto refused = open_stored_photo(over, no_shrink, VIPS_ACCESS_SEQUENTIAL);
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_NE(std::get<std::string>(refused).find("too large"), std::string::npos);
  auto accepted = open_stored_photo(at, no_shrink, VIPS_ACCESS_SEQUENTIAL);
  ASSERT_TRUE(std::holds_alternative<StoredPhoto>(accepted)) << std::get<std::string>(accepted);
  EXPECT_EQ(std::get<StoredPhoto>(accepted).full_width, 16384);
}

}  // namespace
}  // namespace tavolux
