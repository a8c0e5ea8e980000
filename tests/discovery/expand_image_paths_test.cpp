/*
 * Runs expand_image_paths through the command layer on real scratch trees. Entries that are not
 * folders come back as given, while a folder is replaced by the images found below it, sorted by
 * name and down to a fixed depth. Further cases cover links and loops, overlapping inputs and
 * names that are not UTF-8.
 */
#include "discovery_fixture.h"

namespace tavolux::testing {
namespace {

using ExpandImagePathsTest = DiscoveryTest;

TEST_F(ExpandImagePathsTest, RejectsAStringForPathsBeforeReadingAnyFolder) {
  std::string album = folder("album");
  file("album/a.jpg");
  FolderOpenWatch watch;
  // Has to come before the call, since inotify reports only what happens after a watch is added.
  watch.watch(album);

  Reply rejected = call("expand_image_paths", {{"paths", album}});
  ASSERT_TRUE(rejected.is_error());
  EXPECT_NE(rejected.error_message().find("paths"), std::string::npos);
  EXPECT_NE(rejected.error_message().find("expand_image_paths"), std::string::npos);
  EXPECT_TRUE(watch.opened().empty());

  // The watch does see a walk, so the check above could fail.
  expand({album});
  EXPECT_EQ(watch.opened(), std::set<std::string>{album});
}

TEST_F(ExpandImagePathsTest, PassesEntriesThatAreNotFoldersThroughUntested) {
  // None of these four is an existing image: the first and last were never created, the second is
  // a text file and the third a broken link.
  std::vector<std::string> paths = {at("photo.JPG"), file("notes.txt"),
                                    link("gone.png", at("nowhere.png")), at("no-such-folder")};
  EXPECT_EQ(expand(paths), Json(paths));
}

TEST_F(ExpandImagePathsTest, ListsAFolderInNameOrderWithSubFolderImagesInPlace) {
  for (const char* name : {"x.PNG", "readme.md", "b.png", "sub/c.gif", "A.jpg", ".hidden.webp"}) {
    file(std::string("album/") + name);
  }
  EXPECT_EQ(expand({at("album")}),
            Json({at("album/.hidden.webp"), at("album/A.jpg"), at("album/b.png"),
                  at("album/sub/c.gif"), at("album/x.PNG")}));
}

TEST_F(ExpandImagePathsTest, SortsNamesByTheirBytes) {
  // IMG_10 comes before IMG_2 because "1" is less than "2", capitals come before small letters,
  // and "é" comes last because its first UTF-8 byte, C3, is above that of "z", 7A.
  for (const char* name : {"é.jpg", "z.jpg", "a.jpg", "IMG_2.jpg", "IMG_10.jpg", "A.jpg"}) {
    file(std::string("album/") + name);
  }
  EXPECT_EQ(expand({at("album")}),
            Json({at("album/A.jpg"), at("album/IMG_10.jpg"), at("album/IMG_2.jpg"),
                  at("album/a.jpg"), at("album/z.jpg"), at("album/é.jpg")}));
}

TEST_F(ExpandImagePathsTest, AcceptsTheImageExtensionsInAnyLetterCase) {
  struct Case {
    const char* name;
    bool accepted;
  };
  // In ".png" the only dot leads the name, so there is no extension, while "..png" has a second
  // dot that starts one.
  const Case cases[] = {
      {"a.jpg", true},     {"a.JPEG", true},
      {"a.Png", true},     {"a.gif", true},
      {"a.BMP", true},     {"a.webp", true},
      {"a.Tif", true},     {"a.tiff", true},
      {"a.AVIF", true},    {"..png", true},
      {"a.jpe", true},     {"a.HEIC", true},  // phones' photos
      {"a.heif", true},    {"a.Jfif", true},
      {"a.dib", false},    {"archive.tar.gz", false},
      {".png", false},     {"png", false},
      {"a.", false},       {"a.jpg.txt", false},
      {"a.txt.jpg", true}, {"a.jp\xFF", false},  // not UTF-8
  };
  // Every case gets a folder of its own, so the count of 0 or 1 depends on that one name.
  int folder_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string album = "case" + std::to_string(folder_number++);
    file(album + "/" + c.name);
    Json listed = expand({at(album)});
    EXPECT_EQ(listed.size(), c.accepted ? 1u : 0u);
  }
}

TEST_F(ExpandImagePathsTest, ReadsNineFolderLevelsBelowTheGivenFolder) {
  std::string path = "top";
  // Puts one image on each of ten levels. "at" sorts before "level", so a folder's image precedes
  // those below it and the deepest one listed is last: at9.jpg, with at10.jpg left out.
  for (int level = 1; level <= 10; ++level) {
    path += "/level" + std::to_string(level);
    file(path + "/at" + std::to_string(level) + ".jpg");
  }
  Json listed = expand({at("top")});
  ASSERT_EQ(listed.size(), 9u);
  EXPECT_NE(listed.back().get<std::string>().find("/at9.jpg"), std::string::npos);
}

TEST_F(ExpandImagePathsTest, FollowsLinksAndTakesBrokenLinksByTheirNameOnly) {
  file("outside/photo.jpg");
  file("outside/album/x.png");
  // Images reached through this link are listed under the link's path, not under that of its
  // target.
  link("pick/album", at("outside/album"));
  link("pick/broken-folder", at("nowhere"));
  link("pick/broken.jpg", at("nowhere.jpg"));
  link("pick/link.jpg", at("outside/photo.jpg"));
  // A broken link is not a folder, so its name decides; loading reports it later.
  EXPECT_EQ(expand({at("pick")}),
            Json({at("pick/album/x.png"), at("pick/broken.jpg"), at("pick/link.jpg")}));
}

// Ten links to the folder itself once made about 10^10 visits before the depth limit ended them.
TEST_F(ExpandImagePathsTest, WalksEachFolderOnceHoweverManyLinksLeadThere) {
  file("album/a.jpg");
  file("album/inner/b.jpg");
  for (int i = 0; i < 10; ++i) link("album/loop" + std::to_string(i), ".");
  link("album/inner/up", "..");
  // Sorts after "inner", which has been walked by then, so b.jpg is listed only under the path
  // that reached it first.
  link("album/z-again", "inner");
  EXPECT_EQ(expand({at("album")}), Json({at("album/a.jpg"), at("album/inner/b.jpg")}));
}

TEST_F(ExpandImagePathsTest, RepeatsPathsOfOverlappingInputs) {
  std::string photo = file("album/a.jpg");
  // The photo is found once in the folder and given once by itself; both are kept.
  EXPECT_EQ(expand({at("album"), photo}), Json({photo, photo}));
}

TEST_F(ExpandImagePathsTest, ReturnsNamesThatAreNotUtf8WithReplacementCharacters) {
  file("album/bad\xFF.jpg");
  Json listed = expand({at("album"), at("gone\xFE.jpg")});
  // The byte FF or FE becomes U+FFFD, in UTF-8 EF BF BD, both in a name found by the walk and in a
  // path passed through.
  EXPECT_EQ(listed, Json({at("album/bad\xEF\xBF\xBD.jpg"), at("gone\xEF\xBF\xBD.jpg")}));
  // By default dump throws on a string that is not valid UTF-8, so an unreplaced byte would make
  // the reply impossible to send.
  EXPECT_NO_THROW(listed.dump());
}

}  // namespace
}  // namespace tavolux::testing
