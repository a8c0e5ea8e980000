/*
 * Checks the import of a single photo: its upright size, thumbnail, face boxes, JSON form and
 * working copies. The fixture's tests write a small image into a temporary directory, run load_one
 * on it and decode the thumbnail's data URL to inspect real pixels. Most pass a null detector,
 * which leaves the faces empty; the last one builds a real detector and compares its faces with
 * and without copies. The FaceBoxes and BaseName tests need no photo and call the helper functions
 * directly.
 */
#include "import/load_one.h"
#include "base/vips_runtime.h"
#include "user_locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "import/face_detector.h"
#include "import/photo_images.h"
#include "photo/decode_oriented.h"
#include "photo/working_copies.h"
#include "temp_dir.h"
#include "test_images.h"

namespace tavolux {
namespace {

class LoadOneTest : public ::testing::Test {
 protected:
  // Runs before each test body because the tests themselves use libvips to write and decode
  // images, not just load_one.
  void SetUp() override { ensure_vips_started(); }

  // An error is recorded as a failure with its text first; std::get then throws, which ends the
  // test instead of letting it go on with an empty PhotoMeta.
  PhotoMeta load(const std::string& path) {
    auto result = load_one(nullptr, path);
    if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << *error;
    return std::get<PhotoMeta>(result);
  }

  // A marked photo stored sideways or as it is: a .jpg carries the orientation tag, others are PNG.
  std::string write_marked(const std::string& name, int width, int height, int orientation) {
    // The extension alone picks the format, so an orientation given with a .png name is ignored;
    // such cases pass 1.
    std::string path = dir.file(name);
    vips::VImage image = test::marked_image(width, height);
    if (name.ends_with(".jpg")) {
      test::save_jpeg_with_orientation(image, orientation, path);
    } else {
      image.pngsave(path.c_str());
    }
    return path;
  }

  test::TempDir dir;
};

// The longer side becomes 640 for detection and 320 for the thumbnail, and smaller photos are
// enlarged to it.
TEST_F(LoadOneTest, MeasuresUprightAndFitsDetectionImageAndThumbnail) {
  struct Case {
    std::string name;
    int stored_width, stored_height, orientation;
    PixelSize upright, detection, thumbnail;
  };
  // camera.jpg has orientation 6, which swaps its sides to 3000 × 4000; 3000 * 640 / 4000 gives
  // the detection width 480. strip.png would be 10 * 640 / 5000 = 1.28 and 10 * 320 / 5000 = 0.64
  // pixels high, and both come out as 1, so no side may round down to 0.
  const Case cases[] = {
      {"camera.jpg", 4000, 3000, 6, {3000, 4000}, {480, 640}, {240, 320}},
      {"small.png", 200, 100, 1, {200, 100}, {640, 320}, {320, 160}},
      {"strip.png", 5000, 10, 1, {5000, 10}, {640, 1}, {320, 1}},
      {"dot.png", 1, 1, 1, {1, 1}, {640, 640}, {320, 320}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = write_marked(c.name, c.stored_width, c.stored_height, c.orientation);
    PhotoMeta photo = load(path);
    EXPECT_EQ(photo.width, static_cast<std::uint32_t>(c.upright.width));
    EXPECT_EQ(photo.height, static_cast<std::uint32_t>(c.upright.height));
    vips::VImage thumb = test::decode_data_url(photo.thumb);
    EXPECT_EQ((PixelSize{thumb.width(), thumb.height()}), c.thumbnail);
    EXPECT_EQ(thumb.bands(), 3);

    auto images = make_photo_images(path, true);
    // Checked before std::get, which would throw on an error value.
    ASSERT_TRUE(std::holds_alternative<PhotoImages>(images));
    const auto& detection = std::get<PhotoImages>(images).detection;
    EXPECT_EQ(
        (PixelSize{static_cast<int>(detection.width()), static_cast<int>(detection.height())}),
        c.detection);
  }
}

TEST_F(LoadOneTest, ThumbnailIsTheUprightPhoto) {
  std::string path = dir.file("sideways.jpg");
  test::save_jpeg_with_orientation(test::marked_image(400, 300), 8, path);
  vips::VImage thumb = test::decode_data_url(load(path).thumb);
  // The stored 400 × 300 stands upright as 300 × 400, and 300 * 320 / 400 gives 240.
  ASSERT_EQ(thumb.width(), 240);
  ASSERT_EQ(thumb.height(), 320);
  // Orientation 8 brings the stored top-left corner to the bottom left.
  EXPECT_TRUE(test::is_red(test::quarter_colour(thumb, false, true)));
  EXPECT_FALSE(test::is_red(test::quarter_colour(thumb, false, false)));
}

TEST_F(LoadOneTest, TransparentPixelsKeepTheirColourInTheOpaqueThumbnail) {
  std::string path = dir.file("clear.png");
  // Fully transparent orange: blending would turn it black or white.
  test::solid(64, 64, {230, 120, 30, 0}).pngsave(path.c_str());
  vips::VImage thumb = test::decode_data_url(load(path).thumb);
  EXPECT_EQ(thumb.bands(), 3);
  auto colour = test::average_colour(thumb);
  // The margin of 6 levels leaves room for JPEG loss, yet is far too small for a blend with black
  // or white to pass.
  EXPECT_NEAR(colour.r, 230, 6);
  EXPECT_NEAR(colour.g, 120, 6);
  EXPECT_NEAR(colour.b, 30, 6);
}

TEST_F(LoadOneTest, RecordsPathAsGivenAndItsNameAndWritesKeysInOrder) {
  // The path deliberately holds a detour, so a normalised path would differ from the one given.
  std::string path = dir.file("sub") + "/../photo.png";
  // The directory has to exist before loading, since the system resolves "sub/.." through it.
  std::filesystem::create_directory(dir.file("sub"));
  test::solid(20, 10, {1, 2, 3}).pngsave(dir.file("photo.png").c_str());
  PhotoMeta photo = load(path);
  EXPECT_EQ(photo.path, path);
  EXPECT_EQ(photo.name, "photo.png");
  EXPECT_TRUE(photo.faces.empty());
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(photo.thumb.rfind("data:image/jpeg;base64,", 0), 0u);

  // The left edge, -8 / 640, clamps to 0, while the width stays 100 / 640 = 0.15625 and isn't
  // shortened by the 8 pixels cut off.
  photo.faces = {to_face_box({-8, 20, 100, 100, 0.9f}, {640, 480})};
  Json json = to_json(photo);
  std::vector<std::string> keys;
  for (auto& [key, value] : json.items()) keys.push_back(key);
  // The comparison is of a sequence, so it also fails if the keys come out sorted by name.
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "width", "height", "thumb", "faces"}));
  // These are the shortest digits that identify each 32-bit float; 20 / 480 widened to double
  // would print more of them.
  EXPECT_EQ(json["faces"].dump(), R"([{"x":0.0,"y":0.041666668,"w":0.15625,"h":0.20833333}])");
}

TEST_F(LoadOneTest, PhotoCutShortShowsWhatCouldBeReadAndSaysItIsDamaged) {
  // A real photo whose copy stopped at 60 % of its bytes: the top of the picture is there.
  std::string cut = dir.file("cut.jpg");
  std::filesystem::copy_file(SHARED_FACES_DIR "/sample1.jpg", cut);
  // Only the copy in the temporary directory is shortened; the shared sample stays whole for the
  // comparison.
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) * 6 / 10);
  PhotoMeta whole = load(SHARED_FACES_DIR "/sample1.jpg");
  PhotoMeta part = load(cut);
  EXPECT_FALSE(whole.damaged);
  EXPECT_TRUE(part.damaged);
  EXPECT_EQ(part.width, whole.width);
  EXPECT_EQ(part.height, whole.height);

  vips::VImage whole_thumb = test::decode_data_url(whole.thumb);
  vips::VImage part_thumb = test::decode_data_url(part.thumb);
  // Only the top quarter is compared, well inside the part that 60 % of the bytes can be expected
  // to cover.
  auto top = [](const vips::VImage& image) {
    return image.extract_area(0, 0, image.width(), image.height() / 4);
  };
  // libvips subtracts 8-bit images into a signed format, so negative differences survive until
  // abs(). The mean may differ by less than 3 levels out of 255.
  EXPECT_LT((top(whole_thumb) - top(part_thumb)).abs().avg(), 3);

  Json json = to_json(part);
  std::vector<std::string> keys;
  for (auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "width", "height", "thumb", "faces",
                                            "damaged"}));
  EXPECT_EQ(json["damaged"], true);
  // The key is left out for a whole photo, not written as false.
  EXPECT_FALSE(to_json(whole).contains("damaged"));
}

// A comma-decimal locale once read "0.15625" back as 0, putting every face in the corner.
TEST(FaceBoxes, KeepTheirFractionsInEveryLocale) {
  PhotoMeta photo;
  photo.faces = {to_face_box({-8, 20, 100, 100, 0.9f}, {640, 480})};
  for (const char* locale : test::user_locales) {
    // The locale object must live through to_json, because writing the numbers is the step under
    // test; the box was computed before.
    test::UserLocale in_locale(locale);
    EXPECT_EQ(to_json(photo)["faces"].dump(),
              R"([{"x":0.0,"y":0.041666668,"w":0.15625,"h":0.20833333}])")
        << locale;
  }
}

TEST(FaceBoxes, AreFractionsOfTheDetectionImageClampedValueByValue) {
  struct Case {
    DetectedFace face;
    PixelSize image;
    FaceBox box;
  };
  // In the second case 600 / 640 + 80 / 640 = 1.0625, and the width is kept. In the third, 700 /
  // 480 is about 1.46 and 900 / 640 about 1.41, so both become 1, while -100 becomes 0.
  const Case cases[] = {
      {{-8, 20, 100, 100}, {640, 480}, {0.0f, 0.041666668f, 0.15625f, 0.20833333f}},
      // Cut by the right and bottom edges: x + w may exceed 1.
      {{600, 450, 80, 60}, {640, 480}, {0.9375f, 0.9375f, 0.125f, 0.125f}},
      // Larger than the image: sizes clamp to 1, positions to 0 and 1.
      {{-100, 700, 900, 900}, {640, 480}, {0.0f, 1.0f, 1.0f, 1.0f}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_face_box(c.face, c.image), c.box) << c.face.left << "," << c.face.top;
  }
}

TEST(BaseName, IsTheFinalComponentOrTheWholePath) {
  struct Case {
    std::string path, name;
  };
  // A trailing slash or "." is skipped to reach the name before it. Where the path ends in ".." or
  // has no name at all, the whole path comes back. The byte FF can't occur in UTF-8 and is
  // replaced by U+FFFD, written EF BF BD, so that the name is valid text.
  const Case cases[] = {
      {"/photos/2019/IMG_0001.JPG", "IMG_0001.JPG"},
      {"IMG_0001.JPG", "IMG_0001.JPG"},
      {"/photos/2019/", "2019"},
      {"/photos/2019/.", "2019"},
      {"./a.jpg", "a.jpg"},
      {"/photos/..", "/photos/.."},
      {"..", ".."},
      {"/", "/"},
      {"", ""},
      {"/photos/caf\xC3\xA9.jpg", "caf\xC3\xA9.jpg"},
      {"/photos/bad\xFF.jpg", "bad\xEF\xBF\xBD.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(base_name(c.path), c.name) << c.path;
}

// The import keeps the photo as its decoder gave it, turned upright, so that pages drawn later
// need not decode it again; only a photo its decoder could not reduce is reduced to fit.
TEST_F(LoadOneTest, KeepsTheDecodedPhotoUprightAsItsWorkingCopy) {
  struct Case {
    std::string name;
    int stored_width, stored_height, orientation;
    std::uint32_t copy_width, copy_height;
    double decoder_shrink;  // 0 when the copy is reduced after decoding
  };
  // Upright, camera.jpg is 1000 × 2000: halved to 500 × 1000 it still covers 320 × 640, but a
  // quarter, 250 × 500, would not. scan.jpg needs about 640 × 427, which its half, 450 × 300, does
  // not cover, so it stays whole. The PNG is reduced after decoding to 2048 wide, and 1000 * 2048
  // / 3000 rounds to 683.
  const Case cases[] = {
      // Covering the 320 × 640 detection image allows the decoder to halve it.
      {"camera.jpg", 2000, 1000, 6, 500, 1000, 2},
      {"scan.jpg", 900, 600, 1, 900, 600, 1},
      {"panorama.png", 3000, 1000, 1, 2048, 683, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = write_marked(c.name, c.stored_width, c.stored_height, c.orientation);
    // A new store for each case, so a copy found below can only come from this load.
    WorkingCopies copies(std::nullopt, max_copy_memory_bytes, 0);
    ASSERT_TRUE(std::holds_alternative<PhotoMeta>(load_one(nullptr, path, &copies)));
    std::optional<WorkingCopy> copy = copies.find(path);
    ASSERT_TRUE(copy);
    const Raster& pixels = *copy->pixels;
    EXPECT_EQ(pixels.width(), c.copy_width);
    EXPECT_EQ(pixels.height(), c.copy_height);
    auto full = std::get<UprightRgb8>(decode_upright_rgb8(path));
    // The copy remembers the size of the full upright photo beside its own reduced pixels.
    EXPECT_EQ(copy->full_width, static_cast<std::uint32_t>(full.full_width));
    EXPECT_EQ(copy->full_height, static_cast<std::uint32_t>(full.full_height));
    if (c.decoder_shrink > 0) {
      auto decoded = std::get<UprightRgb8>(decode_upright_rgb8(path, c.decoder_shrink));
      // Equal sizes are required first, as std::equal reads as many bytes from the second buffer
      // as the first one holds.
      ASSERT_EQ(decoded.pixels.byte_size(), pixels.byte_size());
      EXPECT_TRUE(
          std::equal(pixels.data(), pixels.data() + pixels.byte_size(), decoded.pixels.data()));
    }
    // Upright: the red quarter of the marked image lies where the full decode puts it.
    auto red_at = [](const Raster& picture, double fx, double fy) {
      const std::uint8_t* p = picture.row(static_cast<std::uint32_t>(picture.height() * fy)) +
                              static_cast<std::size_t>(picture.width() * fx) * 3;
      return p[0] > 200 && p[1] < 60;
    };
    int red_quarters = 0;
    for (double fx : {0.25, 0.75}) {
      for (double fy : {0.25, 0.75}) {
        EXPECT_EQ(red_at(pixels, fx, fy), red_at(full.pixels, fx, fy)) << fx << ", " << fy;
        red_quarters += red_at(pixels, fx, fy);
      }
    }
    // Without this, two pictures with no red at all would agree at the four points and pass.
    EXPECT_EQ(red_quarters, 1);
  }
}

// Keeping copies, the import hands the detector its small copy as the large-face pass's image
// instead of reducing the detection image again: the faces must be those found without copies.
TEST_F(LoadOneTest, FindsTheSameFacesWhetherOrNotItKeepsCopies) {
  auto made = make_detector();
  ASSERT_TRUE(std::holds_alternative<FaceDetector>(made)) << std::get<std::string>(made);
  FaceDetector& detector = std::get<FaceDetector>(made);
  for (const char* name : {"/sample1.jpg", "/sample2.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(SHARED_FACES_DIR) + name;
    WorkingCopies copies(std::nullopt, max_copy_memory_bytes, 0);
    auto kept = load_one(&detector, path, &copies);
    auto alone = load_one(&detector, path);
    ASSERT_TRUE(std::holds_alternative<PhotoMeta>(kept));
    ASSERT_TRUE(std::holds_alternative<PhotoMeta>(alone));
    // The store may hold several copies of one path; the predicate admits only those whose longer
    // side fits the small size.
    auto small = copies.find(path, [](const CopySize& size) {
      return std::max(size.width, size.height) <= small_copy_side;
    });
    ASSERT_TRUE(small) << "no small copy was kept";
    const auto& faces = std::get<PhotoMeta>(alone).faces;
    // Guards the comparison below, which two empty lists would also satisfy.
    EXPECT_GE(faces.size(), 2u);
    EXPECT_EQ(std::get<PhotoMeta>(kept).faces, faces);
  }
}

}  // namespace
}  // namespace tavolux
