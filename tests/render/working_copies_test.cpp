#include "photo/working_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

namespace fs = std::filesystem;

// A copy whose every byte depends on `seed`, so copies are told apart.
WorkingCopy copy_of(std::uint8_t seed, std::uint32_t width = 40, std::uint32_t height = 30) {
  auto pixels = std::make_shared<Raster>(width, height);
  for (std::size_t i = 0; i < pixels->byte_size(); ++i)
    pixels->data()[i] = static_cast<std::uint8_t>(seed + i * 7);
  return {std::move(pixels), width * 4, height * 4};
}

bool same_pixels(const WorkingCopy& a, const WorkingCopy& b) {
  return a.pixels->width() == b.pixels->width() && a.pixels->height() == b.pixels->height() &&
         std::equal(a.pixels->data(), a.pixels->data() + a.pixels->byte_size(), b.pixels->data()) &&
         a.full_width == b.full_width && a.full_height == b.full_height;
}

void set_modified(const fs::path& file, std::int64_t seconds_ago) {
  auto time = fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago);
  fs::last_write_time(file, time);
}

std::vector<fs::path> copy_files(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class WorkingCopiesTest : public ::testing::Test {
 protected:
  // A photo file: its content does not matter here, only its stamp.
  std::string photo(const std::string& name, const std::string& content = "photo") {
    std::string path = dir.file(name);
    test::write_bytes(path, content);
    return path;
  }
  // Keeps a copy of the photo as it is now.
  void keep(WorkingCopies& copies, const std::string& path, const WorkingCopy& copy) {
    copies.keep(path, *stamp_of(path), copy);
  }

  test::TempDir dir;
  fs::path folder = dir / "cache";
};

TEST_F(WorkingCopiesTest, ACopyServesOnlyWhileItsPhotoIsUnchanged) {
  struct Case {
    const char* change;
    void (*apply)(const std::string& path);
    bool still_served;
  };
  const Case cases[] = {
      {"nothing", [](const std::string&) {}, true},
      {"saved again, same size",
       [](const std::string& path) {
         test::write_bytes(path, "PHOTO");
         set_modified(path, -5);
       },
       false},
      {"grown", [](const std::string& path) { test::write_bytes(path, "photo, longer"); }, false},
      {"removed", [](const std::string& path) { fs::remove(path); }, false},
  };
  for (bool on_disk : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.change) + (on_disk ? ", read from disk" : ", in memory"));
      std::string path = photo("photo.jpg");
      set_modified(path, 60);
      {
        WorkingCopies copies(folder, max_copy_memory_bytes, max_copy_disk_bytes);
        keep(copies, path, copy_of(1));
        copies.wait_for_writes();
        if (!on_disk) {
          c.apply(path);
          EXPECT_EQ(copies.find(path).has_value(), c.still_served);
          continue;
        }
      }
      // A later session finds the copy in the folder only.
      c.apply(path);
      WorkingCopies later(folder, max_copy_memory_bytes, max_copy_disk_bytes);
      std::optional<WorkingCopy> found = later.find(path);
      ASSERT_EQ(found.has_value(), c.still_served);
      if (found) EXPECT_TRUE(same_pixels(*found, copy_of(1)));
    }
  }
}

TEST_F(WorkingCopiesTest, MemoryHoldsTheMostRecentlyUsedCopiesWithinItsLimit) {
  std::size_t one = copy_of(0).byte_size();
  WorkingCopies copies(std::nullopt, 2 * one, 0);
  std::string a = photo("a.jpg"), b = photo("b.jpg"), c = photo("c.jpg");
  keep(copies, a, copy_of(1));
  keep(copies, b, copy_of(2));
  ASSERT_TRUE(copies.find(a));  // now b is the least recently used
  keep(copies, c, copy_of(3));
  EXPECT_TRUE(copies.find(a));
  EXPECT_FALSE(copies.find(b));
  EXPECT_TRUE(copies.find(c));
  EXPECT_EQ(copies.memory_bytes(), 2 * one);
  // A copy larger than the whole limit is not kept in memory at all.
  keep(copies, b, copy_of(4, 400, 300));
  EXPECT_FALSE(copies.find(b));
  EXPECT_EQ(copies.memory_bytes(), 2 * one);
}

TEST_F(WorkingCopiesTest, TheFolderDropsTheLeastRecentlyUsedCopiesBeyondItsLimit) {
  std::string a = photo("a.jpg"), b = photo("b.jpg"), c = photo("c.jpg");
  fs::create_directories(folder);
  std::string foreign = (folder / "notes.txt").string();
  test::write_bytes(foreign, "not a copy");
  set_modified(foreign, std::int64_t{3600} * 24 * 365);
  {
    WorkingCopies copies(folder, 0, max_copy_disk_bytes);  // nothing stays in memory
    keep(copies, a, copy_of(1));
    keep(copies, b, copy_of(2));
    copies.wait_for_writes();
  }
  std::vector<fs::path> written = copy_files(folder);
  ASSERT_EQ(written.size(), 3u);
  std::uintmax_t one_file = fs::file_size(written[0] == foreign ? written[1] : written[0]);
  for (const fs::path& file : written) set_modified(file, 600);

  WorkingCopies copies(folder, 0, 2 * one_file + one_file / 2);
  ASSERT_TRUE(copies.find(a));  // used: now b is the least recently used
  keep(copies, c, copy_of(3));
  copies.wait_for_writes();
  EXPECT_TRUE(copies.find(a));
  EXPECT_FALSE(copies.find(b));
  EXPECT_TRUE(copies.find(c));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_EQ(copy_files(folder).size(), 3u);
}

TEST_F(WorkingCopiesTest, AFullDiskOrAFolderThatCannotBeMadeOnlyLeavesNoCopyOnDisk) {
  std::string path = photo("photo.jpg");
  struct Case {
    const char* name;
    fs::path folder;
    rlim_t file_size_limit;
  };
  test::write_bytes(dir.file("a file"), "in the way");
  const Case cases[] = {
      {"full disk", folder, 100},
      {"folder in place of a file", dir / "a file" / "cache", RLIM_INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      test::FileSizeLimit limit(c.file_size_limit);
      WorkingCopies copies(c.folder, max_copy_memory_bytes, max_copy_disk_bytes);
      keep(copies, path, copy_of(1));
      copies.wait_for_writes();
      EXPECT_TRUE(copies.find(path));  // memory still serves
    }
    WorkingCopies later(c.folder, max_copy_memory_bytes, max_copy_disk_bytes);
    EXPECT_FALSE(later.find(path));
    std::error_code error;
    EXPECT_TRUE(fs::is_empty(c.folder, error) || error);  // not even a partial file
  }
}

}  // namespace
}  // namespace tavolux
