/*
 * Checks that missing_paths returns the paths that lead to no regular file, and that a list with a
 * non-string item is refused. One table supplies both the paths sent and, through its flags, the
 * expected answer.
 */
#include "discovery_fixture.h"

namespace tavolux::testing {
namespace {

using MissingPathsTest = DiscoveryTest;

TEST_F(MissingPathsTest, KeepsEveryEntryThatIsNotAnExistingRegularFileInOrder) {
  struct Case {
    std::string path;
    bool missing;
  };
  // Links count by their target. gone.jpg stands twice, so dropping duplicates would fail. The
  // last path needs an explicit length, or it would end at the NUL.
  const std::vector<Case> cases = {
      {file("photo.jpg"), false},
      {at("gone.jpg"), true},
      {folder("album"), true},
      {link("link.jpg", at("photo.jpg")), false},
      {link("broken.jpg", at("gone.jpg")), true},
      {at("photo.jpg/inside.jpg"), true},
      {at("gone.jpg"), true},
      {at("photo.jpg") + std::string("\0.txt", 5), true},  // the system would see photo.jpg
  };
  std::vector<std::string> paths;
  Json expected = Json::array();
  for (const Case& c : cases) {
    paths.push_back(c.path);
    if (c.missing) expected.push_back(c.path);
  }
  Reply r = call("missing_paths", {{"paths", paths}});
  ASSERT_FALSE(r.is_error()) << r.error_message();
  EXPECT_EQ(r.json(), expected);
}

TEST_F(MissingPathsTest, RejectsAnItemThatIsNotAString) {
  Reply r = call("missing_paths", {{"paths", {at("a.jpg"), 3}}});
  ASSERT_TRUE(r.is_error());
  EXPECT_NE(r.error_message().find("paths"), std::string::npos) << r.error_message();
}

}  // namespace
}  // namespace tavolux::testing
