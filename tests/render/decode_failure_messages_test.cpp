#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/vips_runtime.h"
#include "file_bytes.h"
#include "render/cell_source.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

using vips::VImage;

struct DamagedFile {
  std::string name;
  std::function<void(const std::string& path)> make;
};

VImage noise(int width, int height) {
  VImage grey = VImage::gaussnoise(width, height).cast(VIPS_FORMAT_UCHAR);
  return grey.bandjoin({grey, grey});
}

void cut_to_half(const std::string& path) {
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

// Compressed data that no longer inflates, found only once the pixels are decoded.
void overwrite_a_third_in(const std::string& path) {
  std::string bytes = test::read_bytes(path);
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 3), 2000, 'U');
  test::write_bytes(path, bytes);
}

// Each fails in its own way: some while the header is read, some only once pixels are decoded.
std::vector<DamagedFile> damaged_files() {
  return {
      {"scrambled-pixels.tif",
       [](const auto& p) {
         noise(400, 300).tiffsave(
             p.c_str(),
             VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE));
         overwrite_a_third_in(p);
       }},
      {"cut.webp",
       [](const auto& p) {
         noise(400, 300).webpsave(p.c_str());
         cut_to_half(p);
       }},
      {"cut.heic",
       [](const auto& p) {
         noise(64, 48).heifsave(p.c_str());
         cut_to_half(p);
       }},
      {"notes.jpg", [](const auto& p) { test::write_bytes(p, "shopping list\n"); }},
      {"cut-header.jpg",
       [](const auto& p) {
         noise(40, 30).jpegsave(p.c_str());
         std::filesystem::resize_file(p, 20);
       }},
      {"missing.jpg", [](const auto&) {}},
  };
}

std::string failure_of(const std::string& path) {
  auto decoded = decode_photo_source(path, 1);
  return std::holds_alternative<std::string>(decoded) ? std::get<std::string>(decoded)
                                                      : "decoded without a failure";
}

// Decoders on several threads at once fail in different ways; each message must be the one the
// same file gives when decoded alone, never another file's text or an empty one.
TEST(DecodeFailureMessages, EachThreadReportsOnlyItsOwnFile) {
  ensure_vips_started();
  test::TempDir dir;
  std::vector<std::string> paths;
  std::vector<std::string> alone;
  for (const DamagedFile& file : damaged_files()) {
    paths.push_back(dir.file(file.name));
    file.make(paths.back());
    alone.push_back(failure_of(paths.back()));
    SCOPED_TRACE(file.name);
    std::string prefix = paths.back() + ": ";
    ASSERT_NE(alone.back().find(prefix), std::string::npos) << alone.back();
    ASSERT_GT(alone.back().size(), alone.back().find(prefix) + prefix.size() + 4) << alone.back();
    // The decoder's own words, even when it failed on a thread of its own.
    ASSERT_EQ(alone.back().find("unknown decoder failure"), std::string::npos);
  }
  // Each message names one failure: no message contains another file's own words.
  for (std::size_t i = 0; i < alone.size(); ++i) {
    for (std::size_t j = 0; j < alone.size(); ++j) {
      if (i == j) continue;
      std::string detail = alone[j].substr(alone[j].find(paths[j]) + paths[j].size());
      EXPECT_EQ(alone[i].find(detail), std::string::npos) << alone[i] << " | " << alone[j];
    }
  }

  constexpr int rounds = 150;
  std::vector<std::vector<std::string>> wrong(paths.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      threads.emplace_back([&, i] {
        for (int round = 0; round < rounds; ++round) {
          std::string message = failure_of(paths[i]);
          if (message != alone[i]) wrong[i].push_back(std::move(message));
        }
        vips_thread_shutdown();
      });
    }
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_TRUE(wrong[i].empty()) << wrong[i].size() << " of " << rounds << " messages for "
                                  << paths[i] << " differ from \"" << alone[i]
                                  << "\", for example \"" << wrong[i].front() << "\"";
  }
}

}  // namespace
}  // namespace tavolux
