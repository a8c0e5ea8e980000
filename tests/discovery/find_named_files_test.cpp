/*
 * Searches a folder tree for files by name and checks the JSON object that comes back, which maps
 * each name found to the path of one file. Each test builds its own tree, runs the search and
 * compares the whole answer, so an extra key fails as surely as a lost one.
 */
#include "discovery_fixture.h"

namespace tavolux::testing {
namespace {

using FindNamedFilesTest = DiscoveryTest;

TEST_F(FindNamedFilesTest, RejectsMalformedCallsNamingTheKey) {
  struct Case {
    Json args;
    const char* key;
  };
  // Each row spoils one argument and leaves the other well formed, so a message that blames only
  // the wrong key fails.
  const Case cases[] = {
      {{{"folder", "/tmp"}, {"names", "a.jpg"}}, "names"},
      {{{"folder", "/tmp"}, {"names", {"a.jpg", 7}}}, "names"},
      {{{"names", {"a.jpg"}}}, "folder"},
      {{{"folder", {"/tmp"}}, {"names", {"a.jpg"}}}, "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    Reply r = call("find_named_files", c.args);
    ASSERT_TRUE(r.is_error());
    EXPECT_NE(r.error_message().find(c.key), std::string::npos) << r.error_message();
  }
}

TEST_F(FindNamedFilesTest, NamesDifferingInLetterCaseAreOneLowerCaseKey) {
  std::string photo = file("library/2019/trip/Img_1.JPG");
  EXPECT_EQ(find(at("library"), {"IMG_1.JPG", "img_1.jpg"}), Json({{"img_1.jpg", photo}}));
}

TEST_F(FindNamedFilesTest, NamesFoundNowhereAreAbsentKeys) {
  std::string photo = file("library/deep/a.jpg");
  file("library/b.jpg");
  Json found = find(at("library"), {"a.jpg", "gone.jpg"});
  EXPECT_EQ(found, Json({{"a.jpg", photo}}));

  // No names, no match, no such folder, and a file given as the folder. The type is checked too,
  // because a JSON null would also count as empty.
  for (const Json& empty : {find(at("library"), {}), find(at("library"), {"gone.jpg"}),
                            find(at("no-such-folder"), {"a.jpg"}), find(photo, {"a.jpg"})}) {
    EXPECT_TRUE(empty.is_object());
    EXPECT_TRUE(empty.empty()) << empty.dump();
  }
}

TEST_F(FindNamedFilesTest, TheFirstFileInListingOrderWinsAndTheWalkStopsThere) {
  FolderOpenWatch watch;
  for (int i = 0; i < 5; ++i) {
    std::string shelf = "library/shelf" + std::to_string(i);
    file(shelf + "/same.jpg");
    watch.watch(at(shelf));
  }
  // The system's own listing order, which the walk follows.
  std::string first_listed = std::filesystem::directory_iterator(at("library"))->path().string();

  EXPECT_EQ(find(at("library"), {"same.jpg"}), Json({{"same.jpg", first_listed + "/same.jpg"}}));
  // The first shelf already holds the only name wanted, so the other four must stay unopened.
  EXPECT_EQ(watch.opened(), std::set<std::string>{first_listed});
}

TEST_F(FindNamedFilesTest, FollowsLinkedFoldersAndEndsOnACycleOfThem) {
  std::string outside = file("elsewhere/kept.jpg");
  link("library/linked", at("elsewhere"));
  std::string photo = file("library/a/b/x.jpg");
  link("library/a/b/up", "../..");
  link("library/a/loop", ".");

  // absent.jpg keeps the walk from ending early, so it must meet up, which leads back to library,
  // and loop, which leads to its own folder.
  Json found = find(at("library"), {"absent.jpg", "x.jpg", "kept.jpg"});
  EXPECT_EQ(found, Json({{"kept.jpg", at("library/linked/kept.jpg")}, {"x.jpg", photo}}));
}

TEST_F(FindNamedFilesTest, FileNamesThatAreNotUtf8AreNeverKeys) {
  file("library/\xFF.jpg");
  file("library/album\xFF/ok.jpg");
  // The second name is what \xFF.jpg becomes once its bad byte is replaced by U+FFFD, and it must
  // still not match. A folder with such a name is searched all the same.
  EXPECT_EQ(find(at("library"), {"ok.jpg", "\xEF\xBF\xBD.jpg"}),
            Json({{"ok.jpg", at("library/album\xEF\xBF\xBD/ok.jpg")}}));
}

}  // namespace
}  // namespace tavolux::testing
