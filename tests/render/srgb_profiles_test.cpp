/*
 * Checks that describes_srgb accepts libvips' own sRGB profile and refuses two other colour
 * profiles and bytes that are no profile at all.
 */
#include "photo/srgb_profiles.h"

#include <gtest/gtest.h>

#include <string>

#include "base/vips_runtime.h"

namespace tavolux {
namespace {

std::string builtin_profile(const char* name) {
  VipsBlob* blob = nullptr;
  // A failed load gives an empty string, which the test's check for empty profiles turns into a
  // failure.
  if (vips_profile_load(name, &blob, nullptr) != 0 || blob == nullptr) return {};
  std::size_t size = 0;
  const auto* data = static_cast<const char*>(vips_blob_get(blob, &size));
  std::string bytes(data, size);
  // The string already holds its own copy of the bytes, so the blob can be released here.
  vips_area_unref(VIPS_AREA(blob));
  return bytes;
}

std::string embedded_profile(const std::string& path) {
  vips::VImage image = vips::VImage::new_from_file(path.c_str());
  std::size_t size = 0;
  const auto* data = static_cast<const char*>(image.get_blob(VIPS_META_ICC_NAME, &size));
  return {data, size};
}

TEST(SrgbProfiles, OnlyProfilesThatConvertNoColourCountAsSrgb) {
  // Comes before the case table, whose entries already call libvips to load their profiles.
  ensure_vips_started();
  struct Case {
    const char* name;
    std::string profile;
    bool srgb;
  };
  const Case cases[] = {
      {"libvips' sRGB", builtin_profile("srgb"), true},
      {"Display P3", builtin_profile("p3"), false},
      {"Adobe RGB", embedded_profile(std::string(COLOUR_FIXTURES_DIR) + "/adobe-rgb.jpg"), false},
      {"not a profile", std::string(300, 'x'), false},
  };
  // Twice over, so the remembered verdicts are checked as well as the first ones.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_FALSE(c.profile.empty());
      EXPECT_EQ(describes_srgb(c.profile), c.srgb);
    }
  }
}

}  // namespace
}  // namespace tavolux
