// The small pure pieces between the page and the desktop: event scripts, drop paths, links,
// file filters and content types.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "asset_scheme.h"
#include "dialogs.h"
#include "drop_target.h"
#include "event_queue.h"
#include "file_bytes.h"
#include "opener.h"
#include "user_locale.h"

namespace tavolux::gtk {
namespace {

// U+2028 is a line separator and é lies outside ASCII, so both must travel as escapes. Parsing the
// literal back must still give the same batch, including the null payload.
TEST(EventQueue, BatchScriptCarriesTheEventsAsAsciiJson) {
  Json batch =
      Json::array({Json{{"event", "import-progress"},
                        {"payload", Json{{"current", 1}, {"total", 2}, {"name", "été\u2028.jpg"}}}},
                   Json{{"event", "drag-leave"}, {"payload", nullptr}}});
  std::string script = EventQueue::batch_script(batch);
  const std::string head = "window.__tavoluxReceive && window.__tavoluxReceive(";
  ASSERT_EQ(script.rfind(head, 0), 0u);
  ASSERT_EQ(script.substr(script.size() - 2), ");");
  // Cuts off the call's head and the closing two characters, leaving only the JSON argument.
  std::string literal = script.substr(head.size(), script.size() - head.size() - 2);
  // Read as unsigned because a signed char would make bytes from 0x80 up negative, and they would
  // pass the comparison.
  for (unsigned char c : literal) EXPECT_LT(c, 0x80) << literal;
  EXPECT_EQ(Json::parse(literal), batch);
}

TEST(EventQueue, BytesThatAreNotUtf8DoNotLoseTheBatch) {
  Json batch = Json::array({Json{{"event", "drag-drop"}, {"payload", "/photos/\xff\xfe.jpg"}}});
  std::string script = EventQueue::batch_script(batch);
  EXPECT_NE(script.find("drag-drop"), std::string::npos);
  // The bad bytes become the escape for the replacement character, while the rest of the event is
  // kept.
  EXPECT_NE(script.find("\\ufffd"), std::string::npos);
}

// The list ends at a null pointer, as GLib string arrays do. Entries that are not file URIs are
// skipped without stopping the scan, so /tmp/folder is still found after the web address. Percent
// escapes are decoded: %C3%A9 gives the two bytes of é. A null list gives no paths.
TEST(DropTarget, FileUrisBecomeLocalPathsInOrder) {
  const char* uris[] = {"file:///home/ana/My%20Photos/a%C3%A9.jpg",
                        "https://example.org/not-a-file.jpg", "file:///tmp/folder", "not a uri",
                        nullptr};
  EXPECT_EQ(DropTarget::paths_from_uris(uris),
            (std::vector<std::string>{"/home/ana/My Photos/aé.jpg", "/tmp/folder"}));
  EXPECT_TRUE(DropTarget::paths_from_uris(nullptr).empty());
}

// The scheme is matched in any letter case, and text without a scheme, including an empty string,
// is refused.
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

// Field names match in any letter case and keep the spelling they came with, as BODY does. When no
// field is left the question mark goes too. Values stay encoded: decoding %26 would turn one
// subject into two fields. Addresses with another scheme pass unchanged, even with a field called
// attach.
TEST(Opener, MailAddressesKeepOnlySubjectAndBody) {
  const std::pair<std::string, std::string> cases[] = {
      {"mailto:a@example.org?subject=Hi&attach=/home/u/.ssh/id_rsa&body=Text",
       "mailto:a@example.org?subject=Hi&body=Text"},
      {"MAILTO:a@example.org?Attachment=x&%61ttach=y&BODY=z", "MAILTO:a@example.org?BODY=z"},
      {"mailto:a@example.org?cc=b@example.org&bcc=c@example.org", "mailto:a@example.org"},
      {"mailto:a@example.org", "mailto:a@example.org"},
      {"mailto:a@example.org?subject=a%26b", "mailto:a@example.org?subject=a%26b"},
      {"https://example.org/?attach=x", "https://example.org/?attach=x"},
  };
  for (const auto& [url, kept] : cases) EXPECT_EQ(without_unsafe_mail_fields(url), kept) << url;
}

TEST(Opener, RefusedAddressIsAnsweredWithAMessage) {
  // The starting text lacks the expected prefix, so a callback that never runs fails the test. The
  // answer is read right after the call, so a refusal has to be reported before open_url returns.
  std::string answer = "not called";
  open_url("file:///etc/passwd", [&](std::string error) { answer = std::move(error); });
  EXPECT_EQ(answer.rfind("open url: ", 0), 0u) << answer;
}

TEST(Dialogs, ExtensionFiltersMatchAnyLetterCase) {
  // Each ASCII letter becomes a pair in brackets, small letter first, whatever case it was given
  // in. A digit stays bare, and a star is put in brackets so that it matches only a real star
  // instead of any text.
  const std::pair<std::string, std::string> cases[] = {
      {"jpg", "*.[jJ][pP][gG]"},  {"tvq", "*.[tT][vV][qQ]"}, {"mp4", "*.[mM][pP]4"},
      {"a*", "*.[aA][*]"},        {"TIF", "*.[tT][iI][fF]"}, {"heic", "*.[hH][eE][iI][cC]"},
      {"\xC3\xA4", "*.\xC3\xA4"},  // UTF-8 "ä" passes whole
  };
  // Under Turkish rules "i" has no one-byte capital: the filter would miss ".TIF".
  for (const char* locale : test::user_locales) {
    // Restored at the end of each pass, so neither the next locale nor a later test inherits this
    // one.
    test::UserLocale in_locale(locale);
    for (const auto& [extension, pattern] : cases)
      EXPECT_EQ(any_case_pattern(extension), pattern) << locale << ": " << extension;
  }
}

// The name a save dialog answers with, for each file type chosen: a known extension keeps its
// type; any other name takes the chosen type's extension.
TEST(SaveDialog, NamesTheFileForTheChosenType) {
  const std::vector<FileFilter> filters = {{"PNG image", {"png"}},
                                           {"WebP image", {"webp"}},
                                           {"JPEG image", {"jpg", "jpeg"}},
                                           {"PDF document", {"pdf"}}};
  // The tables below hold the addresses of these filters, so the vector must not change while they
  // are in use.
  const FileFilter& png = filters[0];
  const FileFilter& jpeg = filters[2];
  const FileFilter& pdf = filters[3];
  // An extension from any filter counts as known, so poster.jpeg stays even with PNG chosen. The
  // part after a dot is otherwise just text: birthday.2024 becomes birthday.2024.png. The first
  // extension of a filter is the one added, jpg for JPEG, and with no filter chosen the name is
  // left alone.
  const std::vector<std::tuple<std::string, const FileFilter*, std::string>> cases = {
      {"grandma-poster", &pdf, "grandma-poster.pdf"},
      {"grandma-poster", &jpeg, "grandma-poster.jpg"},
      {"grandma-poster", nullptr, "grandma-poster"},
      {"poster.PNG", &pdf, "poster.PNG"},
      {"poster.jpeg", &png, "poster.jpeg"},
      {"birthday.2024", &png, "birthday.2024.png"},
      {"notes.txt", &pdf, "notes.txt.pdf"},
      {".hidden", &pdf, ".hidden.pdf"},
      {"ends-in-dot.", &pdf, "ends-in-dot..pdf"},
  };
  for (const auto& [name, chosen, expected] : cases)
    EXPECT_EQ(name_for_chosen_filter(name, filters, chosen), expected) << name;

  // Changing the filter only swaps a known extension; unlike the naming above, it adds none to
  // collage or collage.v2. A name that already fits the chosen type keeps its spelling, so
  // collage.jpeg does not become collage.jpg.
  const std::vector<std::tuple<std::string, const FileFilter*, std::string>> renames = {
      {"collage.png", &pdf, "collage.pdf"},    {"collage.JPEG", &png, "collage.png"},
      {"collage.jpeg", &jpeg, "collage.jpeg"}, {"collage", &pdf, "collage"},
      {"collage.v2", &pdf, "collage.v2"},
  };
  for (const auto& [name, chosen, expected] : renames)
    EXPECT_EQ(name_after_filter_change(name, filters, *chosen), expected) << name;
}

// Which user folder each of the program's dialogs opens in when it has no folder of its own.
TEST(FileDialogs, OpenInPicturesOrDocumentsByWhatTheyHandle) {
  // An empty filter list, as the folder dialog has, leads to pictures. The project extension leads
  // to documents in either letter case.
  const std::vector<std::tuple<std::string, std::vector<FileFilter>, StartFolder>> cases = {
      {"Export page", {{"PNG image", {"png"}}, {"PDF document", {"pdf"}}}, StartFolder::pictures},
      {"Add photos", {{"Images", {"jpg", "png", "heic"}}}, StartFolder::pictures},
      {"Add a folder of photos", {}, StartFolder::pictures},
      {"Save project", {{"Tavolux project", {"tvq"}}}, StartFolder::documents},
      {"Open project", {{"Tavolux project", {"TVQ"}}}, StartFolder::documents},
  };
  for (const auto& [dialog, filters, folder] : cases)
    EXPECT_EQ(start_folder_for(filters), folder) << dialog;
  // Both folders must resolve to a directory that exists on the machine running the test.
  for (StartFolder folder : {StartFolder::pictures, StartFolder::documents}) {
    std::string path = start_folder_path(folder);
    EXPECT_TRUE(g_path_is_absolute(path.c_str())) << path;
    EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) << path;
  }
}

// The scheme sends the policy that the page declares, and that policy allows the page's one
// inline script by its hash: an edit of the script or of either policy shows here.
TEST(AssetScheme, SendsThePagePolicyWhichAllowsItsInlineScriptByHash) {
  std::string page = test::read_bytes(TAVOLUX_UI_DIR "/index.html");
  std::string meta_start = "http-equiv=\"Content-Security-Policy\"";
  auto meta = page.find(meta_start);
  ASSERT_NE(meta, std::string::npos);
  // The search starts at the policy's own tag, so another tag's content earlier in the page is not
  // picked up. The 9 skips the characters of content=" to reach the value.
  auto content = page.find("content=\"", meta) + 9;
  EXPECT_EQ(page.substr(content, page.find('"', content) - content),
            AssetScheme::security_policy());

  // Only a script tag without attributes matches. The browser hashes the exact text between the
  // tags, so every space and line break in it counts.
  auto script = page.find("<script>") + 8;
  std::string inline_script = page.substr(script, page.find("</script>", script) - script);
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(inline_script.data()),
                    static_cast<gssize>(inline_script.size()));
  guint8 digest[32];
  // Goes in as the size of the buffer and comes back as the number of bytes written.
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* hash = g_base64_encode(digest, length);
  // A policy names a script hash as sha256- and the base64 digest, inside single quotes.
  std::string source = std::string("'sha256-") + hash + "'";
  g_free(hash);
  EXPECT_NE(std::string(AssetScheme::security_policy()).find("script-src 'self' " + source),
            std::string::npos)
      << "the inline script's hash is " << source;
  // The searched text spans the end of one directive and the start of the next, so it is found
  // only where unsafe-inline closes the directive before a style one.
  EXPECT_EQ(std::string(AssetScheme::security_policy()).find("unsafe-inline'; style"),
            std::string::npos);
}

// The last extension decides, so arrange.worker-x2.js is JavaScript despite its earlier dot. A
// path without an extension gets the general binary type.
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
      {"/assets/inter-latin-wght-normal-x4.woff2", "font/woff2"},
      {"/x.svg", "image/svg+xml"},
      {"/no-extension", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_STREQ(AssetScheme::content_type(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace tavolux::gtk
