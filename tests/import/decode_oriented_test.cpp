#include "import/decode_oriented.h"

#include <gtest/gtest.h>

#include "test_images.h"

namespace tavolux {
namespace {

using test::is_red;
using test::quarter_colour;

// Stored 60 × 40 with red top-left; where the red lands once upright, for each EXIF orientation.
struct OrientationCase {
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
    EXPECT_EQ(upright.full_width, c.width);
    EXPECT_EQ(upright.full_height, c.height);
    for (bool right : {false, true}) {
      for (bool bottom : {false, true}) {
        bool expect_red = right == c.red_right && bottom == c.red_bottom;
        EXPECT_EQ(is_red(quarter_colour(upright.image, right, bottom)), expect_red)
            << "quarter right=" << right << " bottom=" << bottom;
      }
    }
  }
}

}  // namespace
}  // namespace tavolux
