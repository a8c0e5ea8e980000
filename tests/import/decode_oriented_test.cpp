/*
 * Checks that decode_oriented returns either an upright picture or a one-line error text. The
 * tests write files into a temporary directory, decode them and look at which alternative the
 * result holds. Most pictures are marked with a red top-left quarter, so the place of the red
 * after decoding shows whether the picture was turned or mirrored correctly, which the sizes alone
 * cannot tell. libvips is started before any image is made.
 */
#include "photo/decode_oriented.h"
#include "base/vips_runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "file_bytes.h"
#include "temp_dir.h"
#include "test_images.h"

namespace tavolux {
namespace {

using test::is_red;
using test::quarter_colour;

// Stored 60 × 40 with red top-left; where the red lands once upright, for each EXIF orientation.
struct OrientationCase {
  // The sizes and flags describe the decoded picture, not the stored one. Orientation 6, for
  // example, is shown after a quarter turn clockwise: 60 × 40 becomes 40 × 60 and the red moves
  // from top left to top right.
  int orientation;
  int width, height;
  bool red_right, red_bottom;
};

TEST(DecodeOriented, TurnsEveryExifOrientationUpright) {
  ensure_vips_started();
  test::TempDir dir;
  const OrientationCase cases[] = {
      {1, 60, 40, false, false}, {2, 60, 40, true, false},  {3, 60, 40, true, true},
      {4, 60, 40, false, true},  {5, 40, 60, false, false}, {6, 40, 60, true, false},
      {7, 40, 60, true, true},   {8, 40, 60, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    std::string path = dir.file("o" + std::to_string(c.orientation) + ".jpg");
    test::save_jpeg_with_orientation(test::marked_image(60, 40), c.orientation, path);
    auto result = decode_oriented(path);
    ASSERT_TRUE(std::holds_alternative<UprightImage>(result)) << std::get<std::string>(result);
    const auto& upright = std::get<UprightImage>(result);
    EXPECT_EQ(upright.image.width(), c.width);
    EXPECT_EQ(upright.image.height(), c.height);
    // No shrink is allowed for in this call, so the full size must equal the size of the decoded
    // picture.
    EXPECT_EQ(upright.full_width, c.width);
    EXPECT_EQ(upright.full_height, c.height);
    // All four quarters are checked, so red must be in the expected one and in no other.
    // Orientations 6 and 8 both give 40 × 60 and differ only in this.
    for (bool right : {false, true}) {
      for (bool bottom : {false, true}) {
        bool expect_red = right == c.red_right && bottom == c.red_bottom;
        EXPECT_EQ(is_red(quarter_colour(upright.image, right, bottom)), expect_red)
            << "quarter right=" << right << " bottom=" << bottom;
      }
    }
  }
}

TEST(DecodeOriented, ReducesWhileLoadingButStillCoversTheAllowedShare) {
  ensure_vips_started();
  test::TempDir dir;
  struct Case {
    std::string name;
    int stored_width, stored_height, orientation;
    // How many times smaller than the full upright size the decoded picture may be; 1.0 allows no
    // reduction.
    double max_shrink;
  };
  const Case cases[] = {
      {"sideways.jpg", 4000, 3000, 6, 5.0},
      {"odd.jpg", 4001, 2999, 1, 9.4},
      {"plain.webp", 1001, 601, 1, 3.0},
      {"small.jpg", 300, 200, 1, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file(c.name);
    vips::VImage image = test::marked_image(c.stored_width, c.stored_height);
    // The WebP branch ignores the orientation field, so such a case must keep orientation 1 for
    // the expected sizes to hold.
    if (c.name.ends_with(".webp")) {
      image.webpsave(path.c_str());
    } else {
      test::save_jpeg_with_orientation(image, c.orientation, path);
    }
    auto result = decode_oriented(path, c.max_shrink);
    ASSERT_TRUE(std::holds_alternative<UprightImage>(result)) << std::get<std::string>(result);
    const auto& upright = std::get<UprightImage>(result);
    // Orientations 5 to 8 swap the sides: the 4000 × 3000 file with orientation 6 has a full size
    // of 3000 × 4000.
    bool sideways = c.orientation >= 5;
    int full_width = sideways ? c.stored_height : c.stored_width;
    int full_height = sideways ? c.stored_width : c.stored_height;
    EXPECT_EQ(upright.full_width, full_width);
    EXPECT_EQ(upright.full_height, full_height);
    // The division is done in floating point, so the limit is not rounded down: 4001 / 9.4 is
    // about 425.6, and a width of 425 fails.
    EXPECT_GE(upright.image.width(), full_width / c.max_shrink);
    EXPECT_GE(upright.image.height(), full_height / c.max_shrink);
    // From a factor of 2 the loader is expected to at least halve the picture. The extra pixel
    // leaves room for rounding up an odd side: 4001 / 2 + 1 = 2001.
    if (c.max_shrink >= 2) {
      EXPECT_LE(upright.image.width(), full_width / 2 + 1) << "not reduced";
    }
    // `sideways` can stand for "right" only because orientation 6 is the one sideways case here.
    // Orientation 5 would leave the red at the left, and 7 and 8 would put it at the bottom.
    EXPECT_TRUE(is_red(quarter_colour(upright.image, sideways, false)));
  }
}

TEST(DecodeOriented, DecodesEveryPhotoFormatBySignature) {
  ensure_vips_started();
  test::TempDir dir;
  vips::VImage image = test::marked_image(48, 32);
  struct Case {
    std::string name;
    std::function<void(const std::string&)> save;
  };
  const std::vector<Case> cases = {
      {"a.jpg", [&](const std::string& p) { image.jpegsave(p.c_str()); }},
      {"a.png", [&](const std::string& p) { image.pngsave(p.c_str()); }},
      {"a.gif", [&](const std::string& p) { image.gifsave(p.c_str()); }},
      {"a.bmp", [&](const std::string& p) { test::save_bmp(image, p); }},
      {"a.tif", [&](const std::string& p) { image.tiffsave(p.c_str()); }},
      {"a.webp", [&](const std::string& p) { image.webpsave(p.c_str()); }},
      {"a.heic", [&](const std::string& p) { image.heifsave(p.c_str()); }},
      {"a.avif",
       [&](const std::string& p) {
         // AV1 coding inside the HEIF container is what makes this file an AVIF.
         image.heifsave(p.c_str(), vips::VImage::option()->set("compression",
                                                               VIPS_FOREIGN_HEIF_COMPRESSION_AV1));
       }},
      // The signature wins over a misleading name.
      {"png-inside.jpg", [&](const std::string& p) { image.pngsave(p.c_str()); }},
      {"bmp-inside.webp", [&](const std::string& p) { test::save_bmp(image, p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file(c.name);
    c.save(path);
    auto result = decode_oriented(path);
    ASSERT_TRUE(std::holds_alternative<UprightImage>(result)) << std::get<std::string>(result);
    const auto& upright = std::get<UprightImage>(result);
    EXPECT_EQ(upright.image.width(), 48);
    EXPECT_EQ(upright.image.height(), 32);
    EXPECT_TRUE(is_red(quarter_colour(upright.image, false, false)));
    // The opposite quarter must not be red, or a picture that is red all over would pass.
    EXPECT_FALSE(is_red(quarter_colour(upright.image, true, true)));
  }
}

TEST(DecodeOriented, NamesTheFailedStepAndThePathAsGiven) {
  ensure_vips_started();
  test::TempDir dir;
  test::write_bytes(dir.file("notes.jpg"), "just some text, not a photo\n");
  // A directory can be opened for reading on Linux but gives an error when read, which reaches the
  // second step without a damaged file.
  std::filesystem::create_directory(dir.file("folder.jpg"));
  struct Case {
    std::string path;
    std::string prefix;
  };
  const Case cases[] = {
      {dir.file("missing.jpg"), "open " + dir.file("missing.jpg") + ": "},
      {dir.file("folder.jpg"), "read " + dir.file("folder.jpg") + ": "},
      {dir.file("notes.jpg"), "decode " + dir.file("notes.jpg") + ": "},
      // Not normalised: the message shows the path exactly as given.
      {dir.file(".") + "/notes.jpg", "decode " + dir.file(".") + "/notes.jpg: "},
  };
  for (const auto& c : cases) {
    auto result = decode_oriented(c.path);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.path;
    const auto& message = std::get<std::string>(result);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << message;
    EXPECT_GT(message.size(), c.prefix.size()) << "no underlying error text: " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace tavolux
