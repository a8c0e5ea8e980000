/*
 * Checks decode_base64 and append_base64 against fixed pairs of text and bytes. The decoder
 * returns a variant holding either Bytes or an error string, and the cases pin down which texts
 * may reach the first. The encoder is checked by its exact output, which is then decoded again.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

namespace tavolux {
namespace {

TEST(DecodeBase64, DecodesCanonicalPaddedText) {
  // The last pair covers both symbols that are neither letters nor digits: fb ff bf splits into
  // the six-bit values 62, 63, 62, 63.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"Zg==", "f"},          {"Zm8=", "fo"},
      {"Zm9v", "foo"}, {"Zm9vYmFy", "foobar"}, {"+/+/", "\xfb\xff\xbf"},
  };
  for (const auto& [text, expected] : cases) {
    auto result = decode_base64(text);
    // Stops here on an error, since std::get<Bytes> would throw on the string alternative.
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

TEST(AppendBase64, EncodesEveryTailLengthAndDecodesBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/"},
  };
  for (const auto& [bytes, expected] : cases) {
    // Starts with text already in place, so that an encoder which overwrites its output instead of
    // appending fails.
    std::string text = "prefix:";
    append_base64({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, text);
    EXPECT_EQ(text, "prefix:" + expected);
    auto decoded = decode_base64(expected);
    ASSERT_TRUE(std::holds_alternative<Bytes>(decoded)) << expected;
    EXPECT_EQ(std::string(std::get<Bytes>(decoded).begin(), std::get<Bytes>(decoded).end()), bytes);
  }
}

}  // namespace
}  // namespace tavolux
