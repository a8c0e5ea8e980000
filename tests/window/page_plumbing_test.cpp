// The small pure pieces between the page and the desktop: event scripts, drop paths, links,
// file filters and content types.
#include <gtest/gtest.h>

#include <utility>

#include "asset_scheme.h"
#include "dialogs.h"
#include "drop_target.h"
#include "event_queue.h"
#include "opener.h"
#include "user_locale.h"

namespace tavolux::gtk {
namespace {

TEST(EventQueue, BatchScriptCarriesTheEventsAsAsciiJson) {
  Json batch =
      Json::array({Json{{"event", "import-progress"},
                        {"payload", Json{{"current", 1}, {"total", 2}, {"name", "été\u2028.jpg"}}}},
                   Json{{"event", "drag-leave"}, {"payload", nullptr}}});
  std::string script = EventQueue::batch_script(batch);
  const std::string head = "window.__tavoluxReceive && window.__tavoluxReceive(";
  ASSERT_EQ(script.rfind(head, 0), 0u);
  ASSERT_EQ(script.substr(script.size() - 2), ");");
  std::string literal = script.substr(head.size(), script.size() - head.size() - 2);
  for (unsigned char c : literal) EXPECT_LT(c, 0x80) << literal;
  EXPECT_EQ(Json::parse(literal), batch);
}

TEST(EventQueue, BytesThatAreNotUtf8DoNotLoseTheBatch) {
  Json batch = Json::array({Json{{"event", "drag-drop"}, {"payload", "/photos/\xff\xfe.jpg"}}});
  std::string script = EventQueue::batch_script(batch);
  EXPECT_NE(script.find("drag-drop"), std::string::npos);
  EXPECT_NE(script.find("\\ufffd"), std::string::npos);
}

TEST(DropTarget, FileUrisBecomeLocalPathsInOrder) {
  const char* uris[] = {"file:///home/ana/My%20Photos/a%C3%A9.jpg",
                        "https://example.org/not-a-file.jpg", "file:///tmp/folder", "not a uri",
                        nullptr};
  EXPECT_EQ(DropTarget::paths_from_uris(uris),
            (std::vector<std::string>{"/home/ana/My Photos/aé.jpg", "/tmp/folder"}));
  EXPECT_TRUE(DropTarget::paths_from_uris(nullptr).empty());
}

TEST(Opener, OnlyBrowserMailAndPhoneAddressesAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://ko-fi.com/x", true},
      {"HTTP://example.org", true},
      {"mailto:a@b.c", true},
      {"tel:+441234", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tavolux://localhost/", false},
      {"/relative/path", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_url(c.url), c.opened) << c.url;
}

TEST(Opener, RefusedAddressIsAnsweredWithAMessage) {
  std::string answer = "not called";
  open_url("file:///etc/passwd", [&](std::string error) { answer = std::move(error); });
  EXPECT_EQ(answer.rfind("open url: ", 0), 0u) << answer;
}

TEST(Dialogs, ExtensionFiltersMatchAnyLetterCase) {
  const std::pair<std::string, std::string> cases[] = {
      {"jpg", "*.[jJ][pP][gG]"},  {"tvq", "*.[tT][vV][qQ]"}, {"mp4", "*.[mM][pP]4"},
      {"a*", "*.[aA][*]"},        {"TIF", "*.[tT][iI][fF]"}, {"heic", "*.[hH][eE][iI][cC]"},
      {"\xC3\xA4", "*.\xC3\xA4"},  // UTF-8 "ä" passes whole
  };
  // Under Turkish rules "i" has no one-byte capital: the filter would miss ".TIF".
  for (const char* locale : test::user_locales) {
    test::UserLocale in_locale(locale);
    for (const auto& [extension, pattern] : cases)
      EXPECT_EQ(any_case_pattern(extension), pattern) << locale << ": " << extension;
  }
}

TEST(AssetScheme, ContentTypesFollowTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-x1.js", "text/javascript; charset=utf-8"},
      {"/assets/arrange.worker-x2.js", "text/javascript; charset=utf-8"},
      {"/assets/index-x3.css", "text/css; charset=utf-8"},
      {"/TavoluxLogo_small.jpg", "image/jpeg"},
      {"/x.svg", "image/svg+xml"},
      {"/no-extension", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_STREQ(AssetScheme::content_type(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace tavolux::gtk
