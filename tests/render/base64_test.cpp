#include "render/base64.h"

#include <gtest/gtest.h>

namespace tavolux {
namespace {

TEST(DecodeBase64, DecodesCanonicalPaddedText) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"Zg==", "f"},          {"Zm8=", "fo"},
      {"Zm9v", "foo"}, {"Zm9vYmFy", "foobar"}, {"+/+/", "\xfb\xff\xbf"},
  };
  for (const auto& [text, expected] : cases) {
    auto result = decode_base64(text);
    ASSERT_TRUE(std::holds_alternative<Bytes>(result))
        << text << ": " << std::get<std::string>(result);
    EXPECT_EQ(std::string(std::get<Bytes>(result).begin(), std::get<Bytes>(result).end()),
              expected);
  }
}

TEST(DecodeBase64, RejectsEverythingElse) {
  for (const char* text : {
           "Zg",        // padding missing
           "Zm8",       // padding missing
           "Zh==",      // bits beyond the last byte are not zero
           "Zm9=",      // same with one padding character
           "Z===",      // too much padding
           "Zg==Zg==",  // padding in the middle
           "Zg=a",      // symbol after padding
           "Zm9v\n",    // whitespace
           "Zm-v",      // URL-safe alphabet
           "Zm_v",
           "Zm9v Zm9v",
       }) {
    auto result = decode_base64(text);
    EXPECT_TRUE(std::holds_alternative<std::string>(result)) << text;
  }
}

}  // namespace
}  // namespace tavolux
