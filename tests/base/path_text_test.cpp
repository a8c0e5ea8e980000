#include "base/path_text.h"

#include <gtest/gtest.h>

#include "user_locale.h"

namespace tavolux {
namespace {

// The page keys photos by JavaScript's toLowerCase(); the backend's keys must match in every
// locale (the expected texts are what toLowerCase() gives).
TEST(LowerCase, MatchesJavaScriptInEveryLocale) {
  const std::pair<std::string, std::string> cases[] = {
      {"IMG_0001.JPG", "img_0001.jpg"},
      {"PHOTO.TIF", "photo.tif"},
      {"\u0130MG.JPG", "i\u0307mg.jpg"},  // capital I with dot above
      {"I\u0307", "i\u0307"},
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
      {"\u0391\u03A3.JPG", "\u03B1\u03C3.jpg"},  // "." may sit inside a word: not final
      {"\u0391\u03A3 \u0392", "\u03B1\u03C2 \u03B2"},
      {"\u03A3", "\u03C3"},  // no letter before it
      {"\u0391\u03A3\u0301", "\u03B1\u03C2\u0301"},
      {"\u1E9E", "\u00DF"},
      {"\u01C5", "\u01C6"},
  };
  for (const char* locale : test::user_locales) {
    test::UserLocale in_locale(locale);
    for (const auto& [text, expected] : cases) {
      EXPECT_EQ(lower_case(text), expected) << locale << ": " << text;
    }
  }
}

TEST(LowerCase, RefusesTextThatIsNotUtf8) {
  EXPECT_EQ(lower_case("a.JP\xFF"), std::nullopt);
}

}  // namespace
}  // namespace tavolux
