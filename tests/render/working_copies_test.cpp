#include "photo/working_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "file_bytes.h"
#include "file_size_limit.h"
#include "photo/copy_codec.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

namespace fs = std::filesystem;

// A copy whose every pixel depends on `seed`, so copies are told apart: smooth, as photos
// reduced to copies are, each seed a colour of its own.
// Made from a photo four times as large, or of `full_width` × three quarters of it.
WorkingCopy copy_of(std::uint8_t seed, std::uint32_t width = 40, std::uint32_t height = 30,
                    std::uint32_t full_width = 0) {
  auto pixels = std::make_shared<Raster>(width, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = pixels->row(y) + std::size_t{x} * 3;
      p[0] = static_cast<std::uint8_t>(seed * 50 + x * 60 / width);
      p[1] = static_cast<std::uint8_t>(200 - seed * 30 + y * 40 / height);
      p[2] = static_cast<std::uint8_t>(seed * 90);
    }
  }
  if (full_width == 0) return {std::move(pixels), width * 4, height * 4};
  return {std::move(pixels), full_width, full_width * 3 / 4};
}

// The same picture: exactly when both are in memory, within what JPEG changes when one was read
// from the cache folder.
bool same_pixels(const WorkingCopy& a, const WorkingCopy& b, int tolerance = 0) {
  if (a.pixels->width() != b.pixels->width() || a.pixels->height() != b.pixels->height() ||
      a.full_width != b.full_width || a.full_height != b.full_height) {
    return false;
  }
  for (std::size_t i = 0; i < a.pixels->byte_size(); ++i) {
    if (std::abs(int{a.pixels->data()[i]} - int{b.pixels->data()[i]}) > tolerance) return false;
  }
  return true;
}

// What a JPEG copy at its quality may differ from the picture it was made of, on smooth pictures.
constexpr int jpeg_tolerance = 6;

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
      if (found) EXPECT_TRUE(same_pixels(*found, copy_of(1), jpeg_tolerance));
    }
  }
}

TEST_F(WorkingCopiesTest, MemoryHoldsTheMostRecentlyUsedCopiesWithinItsLimit) {
  // Small and large copies each have a limit of their own.
  struct Case {
    const char* name;
    std::uint32_t width, height;
    bool small;
  };
  const Case cases[] = {{"small copies", 40, 30, true}, {"large copies", 400, 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t one = copy_of(0, c.width, c.height).byte_size();
    WorkingCopies copies(std::nullopt, c.small ? 0 : 2 * one, 0, c.small ? 2 * one : 0);
    auto held = [&] { return c.small ? copies.small_memory_bytes() : copies.memory_bytes(); };
    std::string a = photo("a.jpg"), b = photo("b.jpg"), d = photo("d.jpg");
    keep(copies, a, copy_of(1, c.width, c.height));
    keep(copies, b, copy_of(2, c.width, c.height));
    ASSERT_TRUE(copies.find(a));  // now b is the least recently used
    keep(copies, d, copy_of(3, c.width, c.height));
    EXPECT_TRUE(copies.find(a));
    EXPECT_FALSE(copies.find(b));
    EXPECT_TRUE(copies.find(d));
    EXPECT_EQ(held(), 2 * one);
    // A copy larger than the whole limit is not kept in memory at all.
    keep(copies, b, copy_of(4, c.width * 2, c.height * 2));
    EXPECT_EQ(copies.find(b).has_value(), false);
    EXPECT_EQ(held(), 2 * one);
  }
}

// Pages of many small cells take the small copy, larger cells the larger copy, and neither is
// read from the folder when it cannot serve.
TEST_F(WorkingCopiesTest, TheSmallestCopyWithPixelsEnoughServes) {
  std::string path = photo("photo.jpg");
  for (bool on_disk : {false, true}) {
    SCOPED_TRACE(on_disk ? "read from disk" : "in memory");
    fs::remove_all(folder);
    WorkingCopies copies(folder, max_copy_memory_bytes, max_copy_disk_bytes);
    copies.keep(path, *stamp_of(path), copy_of(2, 800, 600, 3200), copy_of(1, 256, 192, 3200));
    copies.wait_for_writes();
    std::optional<WorkingCopies> later;
    if (on_disk) later.emplace(folder, max_copy_memory_bytes, max_copy_disk_bytes);
    WorkingCopies& asked = on_disk ? *later : copies;
    struct Case {
      std::uint32_t needed_width;
      std::optional<std::uint8_t> seed;  // of the copy that serves
    };
    const Case cases[] = {{100, 1}, {256, 1}, {257, 2}, {800, 2}, {801, std::nullopt}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.needed_width);
      std::vector<std::uint32_t> judged;
      std::optional<WorkingCopy> found = asked.find(path, [&](const CopySize& size) {
        judged.push_back(size.width);
        EXPECT_EQ(size.full_width, 3200u);
        return size.width >= c.needed_width;
      });
      ASSERT_EQ(found.has_value(), c.seed.has_value());
      if (found) {
        std::uint32_t width = *c.seed == 1 ? 256 : 800, height = *c.seed == 1 ? 192 : 600;
        WorkingCopy expected = copy_of(*c.seed, width, height, 3200);
        EXPECT_TRUE(same_pixels(*found, expected, on_disk ? jpeg_tolerance : 0));
      }
      EXPECT_FALSE(judged.empty());
    }
    EXPECT_TRUE(asked.find(path)) << "the largest copy";
    EXPECT_EQ(asked.find(path)->pixels->width(), 800u);
  }
}

TEST_F(WorkingCopiesTest, TheFolderDropsTheLeastRecentlyUsedCopiesBeyondItsLimit) {
  std::string a = photo("a.jpg"), b = photo("b.jpg"), c = photo("c.jpg");
  fs::create_directories(folder);
  std::string foreign = (folder / "notes.txt").string();
  test::write_bytes(foreign, "not a copy");
  set_modified(foreign, std::int64_t{3600} * 24 * 365);
  {
    WorkingCopies copies(folder, 0, max_copy_disk_bytes, 0);  // nothing stays in memory
    keep(copies, a, copy_of(1));
    keep(copies, b, copy_of(2));
    copies.wait_for_writes();
  }
  std::vector<fs::path> written = copy_files(folder);
  ASSERT_EQ(written.size(), 3u);
  std::uintmax_t one_file = fs::file_size(written[0] == foreign ? written[1] : written[0]);
  for (const fs::path& file : written) set_modified(file, 600);

  WorkingCopies copies(folder, 0, 2 * one_file + one_file / 2, 0);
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

// A cache file that was damaged or cut short serves nothing and is removed; the photo is then
// read again, as if it had no copy.
TEST_F(WorkingCopiesTest, ADamagedOrCutCacheFileIsIgnoredAndRemoved) {
  struct Case {
    const char* damage;
    void (*apply)(const fs::path& file);
  };
  const Case cases[] = {
      {"cut in its header", [](const fs::path& file) { fs::resize_file(file, 20); }},
      {"cut in the small copy",
       [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) * 6 / 100); }},
      {"cut in the large copy",
       [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) * 7 / 10); }},
      {"one byte of the large copy changed",
       [](const fs::path& file) {
         std::string bytes = test::read_bytes(file.string());
         bytes[bytes.size() * 3 / 4] ^= 0x20;
         test::write_bytes(file.string(), bytes);
       }},
      {"not a copy at all",
       [](const fs::path& file) { test::write_bytes(file.string(), std::string(4000, 'x')); }},
      {"empty", [](const fs::path& file) { test::write_bytes(file.string(), ""); }},
  };
  std::string path = photo("photo.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    fs::remove_all(folder);
    {
      WorkingCopies copies(folder, max_copy_memory_bytes, max_copy_disk_bytes);
      copies.keep(path, *stamp_of(path), copy_of(2, 800, 600, 3200), copy_of(1, 256, 192, 3200));
      copies.wait_for_writes();
    }
    std::vector<fs::path> files = copy_files(folder);
    ASSERT_EQ(files.size(), 1u);
    c.apply(files.front());
    WorkingCopies later(folder, max_copy_memory_bytes, max_copy_disk_bytes);
    EXPECT_FALSE(later.find(path));
    EXPECT_TRUE(copy_files(folder).empty());
  }
}

// Two windows share the cache folder: while one writes a photo's copies again and again, the
// other, reading them each time from the folder, always finds them whole.
TEST_F(WorkingCopiesTest, AnotherWindowNeverReadsAHalfWrittenCopy) {
  std::string path = photo("photo.jpg");
  FileStamp stamp = *stamp_of(path);
  WorkingCopies writing(folder, max_copy_memory_bytes, max_copy_disk_bytes);
  writing.keep(path, stamp, copy_of(2, 800, 600, 3200), copy_of(1, 256, 192, 3200));
  writing.wait_for_writes();
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 30; ++i) {
      writing.keep(path, stamp, copy_of(static_cast<std::uint8_t>(2 + i % 2), 800, 600, 3200),
                   copy_of(1, 256, 192, 3200));
      writing.wait_for_writes();
    }
    done = true;
  });
  int reads = 0;
  while (!done || reads < 10) {
    WorkingCopies reading(folder, 0, max_copy_disk_bytes, 0);
    std::optional<WorkingCopy> found = reading.find(path);
    ASSERT_TRUE(found);
    bool one_of_them = false;
    for (std::uint8_t seed : {2, 3}) {
      WorkingCopy expected = copy_of(seed, 800, 600, 3200);
      one_of_them = one_of_them || same_pixels(*found, expected, jpeg_tolerance);
    }
    EXPECT_TRUE(one_of_them);
    ++reads;
  }
  writer.join();
  for (const fs::path& file : copy_files(folder))
    EXPECT_EQ(file.extension(), ".copy") << "no partial file is left";
}

}  // namespace
}  // namespace tavolux
