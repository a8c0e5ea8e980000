/*
 * Keeps a folder of copy files within a byte limit, with the folder itself as the only record:
 * each trim lists it afresh and takes a file's modification time as its last use. store writes a
 * photo's file and then trims; load reads it, refreshes its time on success and deletes it when it
 * can never serve. The contents of the files are left to write_copy_file and read_copy_file.
 */
#include "photo/copy_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

#include "photo/copy_file.h"
#include "photo/fnv_hash.h"

namespace tavolux {
namespace {

namespace fs = std::filesystem;

constexpr const char* copy_extension = ".copy";
constexpr const char* partial_extension = ".partial";
// A partial file this old was left by a writer that stopped half-way.
constexpr auto abandoned_after = std::chrono::hours(1);

bool ends_with(const std::string& text, const std::string& end) {
  // The length test comes first, as the subtraction would wrap for a text shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct CopyEntry {
  fs::path file;
  fs::file_time_type used;
  std::uint64_t size;
};

}  // namespace

CopyFolder::CopyFolder(fs::path folder, std::uint64_t max_bytes)
    : folder_(std::move(folder)), max_bytes_(max_bytes) {}

fs::path CopyFolder::file_for(const std::string& photo_path) const {
  // Sixteen hex digits and the closing null. Two paths with the same hash share one file, where
  // the later store replaces the earlier; the path kept inside tells a reader whose copies they
  // are.
  char name[17];
  std::snprintf(name, sizeof name, "%016llx",
                static_cast<unsigned long long>(fnv1a(photo_path.data(), photo_path.size())));
  return folder_ / (std::string(name) + copy_extension);
}

bool CopyFolder::store(const std::string& photo_path, const FileStamp& stamp,
                       std::span<const WorkingCopy> copies) {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) return false;
  bool stored = write_copy_file(file_for(photo_path), photo_path, stamp, copies);
  // Runs after a failed write too, so abandoned partial files are still cleared.
  remove_least_recently_used();
  return stored;
}

std::optional<WorkingCopy> CopyFolder::load(const std::string& photo_path, const FileStamp& stamp,
                                            const CopyIsEnough& enough) {
  fs::path file = file_for(photo_path);
  CopyFileRead read = read_copy_file(file, photo_path, stamp, enough);
  std::error_code error;
  if (read.unusable) fs::remove(file, error);
  // Its modification time is its last use, which decides what is removed first.
  if (read.copy) ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
  // A member of a local is not moved from implicitly, so without std::move the optional would be
  // copied.
  return std::move(read.copy);
}

void CopyFolder::remove_least_recently_used() {
  std::error_code error;
  std::vector<CopyEntry> copies;
  std::uint64_t total = 0;
  auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    // Separate from error, which ends the loop: a file that vanishes during the scan is skipped
    // and the others are still counted.
    std::error_code entry_error;
    auto used = it->last_write_time(entry_error);
    if (entry_error || !it->is_regular_file(entry_error)) continue;
    if (ends_with(name, partial_extension)) {
      if (now - used > abandoned_after) fs::remove(it->path(), entry_error);
      continue;
    }
    if (!ends_with(name, copy_extension)) continue;
    std::uint64_t size = it->file_size(entry_error);
    if (entry_error) continue;
    copies.push_back({it->path(), used, size});
    total += size;
  }
  if (total <= max_bytes_) return;
  std::sort(copies.begin(), copies.end(),
            [](const CopyEntry& a, const CopyEntry& b) { return a.used < b.used; });
  // Oldest first, until the rest fits: with a limit of 100 and sizes 50, 40 and 30, the total of
  // 120 drops to 70 after one removal.
  for (const CopyEntry& entry : copies) {
    if (total <= max_bytes_) break;
    std::error_code remove_error;
    // A file that could not be removed still counts, so the next oldest goes in its place.
    if (fs::remove(entry.file, remove_error)) total -= entry.size;
  }
}

}  // namespace tavolux
