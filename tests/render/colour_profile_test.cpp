#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/vips_runtime.h"
#include "file_bytes.h"
#include "import/load_one.h"
#include "import/photo_images.h"
#include "render_test_support.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

using test::Pixels;
using test::Rgb;

// Flat patches stored through other colour profiles (made by tests/fixtures/colour/make.sh), and
// the sRGB colour each was made from.
struct ColourCase {
  std::string name;
  Rgb made_from;
};

// Every channel within this many levels of the colour the patch was made from; without colour
// management the Adobe RGB patch is more than 25 levels off.
constexpr int tolerance = 4;

::testing::AssertionResult near(Rgb seen, Rgb expected) {
  for (auto [a, b] : {std::pair{seen.r, expected.r}, {seen.g, expected.g}, {seen.b, expected.b}}) {
    if (std::abs(int(a) - int(b)) > tolerance) {
      return ::testing::AssertionFailure()
             << "seen (" << int(seen.r) << ", " << int(seen.g) << ", " << int(seen.b)
             << "), made from (" << int(expected.r) << ", " << int(expected.g) << ", "
             << int(expected.b) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

Rgb centre(const Pixels& pixels) {
  return pixels.at(pixels.width / 2, pixels.height / 2);
}

Pixels thumbnail_of(const PhotoMeta& photo) {
  const std::string prefix = "data:image/jpeg;base64,";
  EXPECT_EQ(photo.thumb.rfind(prefix, 0), 0u);
  gsize size = 0;
  guchar* bytes = g_base64_decode(photo.thumb.c_str() + prefix.size(), &size);
  std::vector<std::uint8_t> jpeg(bytes, bytes + size);
  g_free(bytes);
  EXPECT_EQ(std::string(jpeg.begin(), jpeg.end()).find("ICC_PROFILE"), std::string::npos)
      << "the thumbnail is tagged";
  return test::decode_image(jpeg);
}

class ColourProfiles : public ::testing::Test {
 protected:
  void SetUp() override { ensure_vips_started(); }

  // The photo as the thumbnail, the detector's input, the preview and an exported PNG show it.
  void expect_made_from(const std::string& path, Rgb made_from) {
    auto loaded = load_one(nullptr, path);
    ASSERT_TRUE(std::holds_alternative<PhotoMeta>(loaded)) << std::get<std::string>(loaded);
    EXPECT_TRUE(near(centre(thumbnail_of(std::get<PhotoMeta>(loaded))), made_from)) << "thumbnail";

    auto images = make_photo_images(path, true);
    ASSERT_TRUE(std::holds_alternative<PhotoImages>(images)) << std::get<std::string>(images);
    EXPECT_TRUE(near(centre(test::to_pixels(std::get<PhotoImages>(images).detection)), made_from))
        << "detection image";

    Json spec = test::page(120, 80, Json::array({test::cell(path, 64, 64, 20, 10, 60, 60)}));
    Reply preview = commands.preview(spec);
    ASSERT_TRUE(preview.is_bytes());
    EXPECT_TRUE(near(test::decode_image(preview.raw()).at(50, 40), made_from)) << "preview";

    std::string page = dir.file("page.png");
    Reply exported = commands.export_page(spec, page, "png");
    ASSERT_FALSE(exported.is_error()) << exported.error_message();
    EXPECT_TRUE(near(test::decode_file(page).at(50, 40), made_from)) << "exported page";
    EXPECT_EQ(test::read_bytes(page).find("iCCP"), std::string::npos) << "the page is tagged";
  }

  test::Commands commands;
  test::TempDir dir;
};

TEST_F(ColourProfiles, PatchesShowTheColourTheyWereMadeFrom) {
  const ColourCase cases[] = {
      {"adobe-rgb.jpg", {200, 40, 40}},
      {"adobe-rgb-iccp.png", {40, 160, 90}},
      {"cmyk-untagged.jpg", {180, 70, 60}},
      // Unusable profiles count as none: the numbers are taken as sRGB.
      {"garbage-profile.jpg", {60, 90, 200}},
      {"truncated-profile.jpg", {120, 200, 220}},
      {"grey-profile-on-colour.jpg", {230, 180, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_made_from(std::string(COLOUR_FIXTURES_DIR) + "/" + c.name, c.made_from);
  }
}

// libvips' built-in profiles (CMYK weighs a megabyte) are at hand here, so these photos are made
// here rather than kept as fixtures: a flat patch of `made_from` stored through `profile`, tagged.
class ProfilePhotos : public ColourProfiles {
 protected:
  std::string tagged_photo(const std::string& name, Rgb made_from, const char* profile) {
    vips::VImage srgb =
        vips::VImage::black(64, 64)
            .new_from_image({static_cast<double>(made_from.r), static_cast<double>(made_from.g),
                             static_cast<double>(made_from.b)})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    vips::VImage stored =
        srgb.icc_transform(profile, vips::VImage::option()->set("input_profile", "srgb"));
    EXPECT_NE(stored.get_typeof(VIPS_META_ICC_NAME), 0u);
    std::string path = dir.file(name);
    stored.jpegsave(path.c_str(), vips::VImage::option()->set("Q", 95));
    return path;
  }
};

TEST_F(ProfilePhotos, CmykPhotoWithItsProfileShowsTheColourItWasMadeFrom) {
  const Rgb made_from{180, 70, 60};
  std::string path = tagged_photo("cmyk-tagged.jpg", made_from, "cmyk");
  ASSERT_EQ(vips::VImage::new_from_file(path.c_str()).interpretation(), VIPS_INTERPRETATION_CMYK);
  expect_made_from(path, made_from);
}

// Each profile is judged once and remembered: photos sharing a profile, and photos of different
// profiles taken in turn, must each still come out as they were made.
TEST_F(ProfilePhotos, PhotosOfSeveralProfilesInTurnEachShowTheirOwnColour) {
  const Rgb green{30, 200, 60};
  std::string p3 = tagged_photo("p3.jpg", green, "p3");
  // Read as sRGB, the Display P3 numbers would be visibly off, so skipping its conversion shows.
  EXPECT_FALSE(near(test::decode_file(p3).at(32, 32), green));
  const ColourCase photos[] = {
      {tagged_photo("srgb-1.jpg", green, "srgb"), green},
      {p3, green},
      {std::string(COLOUR_FIXTURES_DIR) + "/adobe-rgb.jpg", {200, 40, 40}},
      {tagged_photo("srgb-2.jpg", {200, 40, 40}, "srgb"), {200, 40, 40}},
      {p3, green},
      {std::string(COLOUR_FIXTURES_DIR) + "/adobe-rgb.jpg", {200, 40, 40}},
  };
  for (const auto& photo : photos) {
    SCOPED_TRACE(photo.name);
    expect_made_from(photo.name, photo.made_from);
  }
}

// A profile that cannot be read leaves nothing behind that a later failure would report.
TEST_F(ColourProfiles, AnUnusableProfileLeavesNoTextForTheNextFailure) {
  for (std::string name : {"garbage-profile.jpg", "truncated-profile.jpg"}) {
    ASSERT_TRUE(std::holds_alternative<PhotoMeta>(
        load_one(nullptr, std::string(COLOUR_FIXTURES_DIR) + "/" + name)));
  }
  std::string broken = dir.file("broken.jpg");
  test::write_bytes(broken, "\xFF\xD8\xFF not really a photo");
  auto failed = load_one(nullptr, broken);
  ASSERT_TRUE(std::holds_alternative<std::string>(failed));
  const std::string& message = std::get<std::string>(failed);
  EXPECT_EQ(message.find("rofile"), std::string::npos) << message;
  EXPECT_EQ(message.find("Icc"), std::string::npos) << message;
}

}  // namespace
}  // namespace tavolux
