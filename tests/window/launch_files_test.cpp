/*
 * Checks how file paths given at launch reach the page. Paths added before the first take are
 * queued and returned by it; that take also switches later adds to the callback. A last test
 * covers turning GFile objects into local paths.
 */
#include "launch_files.h"

#include <gtest/gtest.h>

namespace tavolux::gtk {
namespace {

using Paths = std::vector<std::string>;

// The callback captures this, so a copied or moved Recorder would still deliver to the original.
// Keep it where it was built.
struct Recorder {
  std::vector<Paths> delivered;
  LaunchFiles files{[this](const Paths& paths) { delivered.push_back(paths); }};
};

TEST(LaunchFiles, FilesBeforeThePageAsksWaitAndAreHandedOverOnce) {
  Recorder page;
  page.files.add({"/home/u/a.tvq"});
  page.files.add({"/home/u/b.tvq", "/home/u/c.tvq"});
  EXPECT_TRUE(page.delivered.empty());
  EXPECT_EQ(page.files.take(), (Paths{"/home/u/a.tvq", "/home/u/b.tvq", "/home/u/c.tvq"}));
  EXPECT_TRUE(page.files.take().empty());
}

TEST(LaunchFiles, OnceThePageHasAskedLaterFilesGoStraightToIt) {
  Recorder page;
  EXPECT_TRUE(page.files.take().empty());
  page.files.add({"/home/u/a.tvq"});
  page.files.add({});
  // Exactly one delivery is expected, so adding an empty list must not call the page.
  EXPECT_EQ(page.delivered, (std::vector<Paths>{{"/home/u/a.tvq"}}));
  EXPECT_TRUE(page.files.take().empty());
}

TEST(LaunchFiles, OnlyFilesOnThisMachineHavePaths) {
  struct Case {
    const char* argument;
    const char* expected;  // nullptr: left out
  };
  // A bare file name is resolved against the current directory, so its expected path is built from
  // that. The table points into this string, which is freed last.
  gchar* cwd = g_get_current_dir();
  gchar* relative = g_build_filename(cwd, "holiday.tvq", nullptr);
  const Case cases[] = {
      {"/home/u/holiday.tvq", "/home/u/holiday.tvq"},
      {"file:///home/u/a%20b.tvq", "/home/u/a b.tvq"},
      {"holiday.tvq", relative},
      {"http://example.com/holiday.tvq", nullptr},
  };
  std::vector<GFile*> files;
  Paths expected;
  for (const Case& c : cases) {
    files.push_back(g_file_new_for_commandline_arg(c.argument));
    if (c.expected) expected.emplace_back(c.expected);
  }
  EXPECT_EQ(local_paths(files.data(), static_cast<int>(files.size())), expected);
  for (GFile* file : files) g_object_unref(file);
  g_free(relative);
  g_free(cwd);
}

}  // namespace
}  // namespace tavolux::gtk
