#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "photo/copy_folder.h"
#include "photo/file_stamp.h"
#include "photo/working_copy.h"

namespace tavolux {

// What the process keeps in memory: the copies of some 200 photos of 12 megapixels.
constexpr std::size_t max_copy_memory_bytes = std::size_t{512} << 20;
// What the cache folder may hold before the copies used least recently are removed.
constexpr std::uint64_t max_copy_disk_bytes = std::uint64_t{2} << 30;
// Copies waiting to be written may hold this much beyond the memory limit; later ones are not
// written while the disk lags behind.
constexpr std::size_t max_waiting_write_bytes = std::size_t{256} << 20;

// The working copies of photos, found by path and valid only while the file keeps the stamp it
// had when it was read. The most recently used ones stay in memory within a limit in bytes; every
// copy is also written to a cache folder by a thread of its own, off the import's path, and read
// back from there when memory no longer holds it (in a later session, too). Thread-safe.
class WorkingCopies {
 public:
  // Without a folder, copies live in memory only.
  WorkingCopies(std::optional<std::filesystem::path> folder, std::size_t max_memory_bytes,
                std::uint64_t max_disk_bytes);
  // Finishes the write under way; copies still waiting are not written.
  ~WorkingCopies();
  WorkingCopies(const WorkingCopies&) = delete;
  WorkingCopies& operator=(const WorkingCopies&) = delete;

  // Keeps the copy made from the photo at `path` while it had `stamp`.
  void keep(const std::string& path, const FileStamp& stamp, WorkingCopy copy);
  // The copy of the photo at `path` as the file is now; nothing when there is none or the file
  // changed since its copy was made.
  std::optional<WorkingCopy> find(const std::string& path);
  // Returns once every copy kept so far is written or given up.
  void wait_for_writes();
  std::size_t memory_bytes() const;

 private:
  struct Entry {
    std::string path;
    FileStamp stamp;
    WorkingCopy copy;
  };

  void keep_in_memory(Entry entry);
  void write_copies();

  const std::size_t max_memory_bytes_;
  std::optional<CopyFolder> folder_;

  mutable std::mutex lock_;
  std::list<Entry> recent_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> by_path_;
  std::size_t memory_bytes_ = 0;

  std::deque<Entry> waiting_;
  std::size_t waiting_bytes_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  std::condition_variable work_changed_;
  std::thread writer_;
};

// The process's working copies, on disk in $XDG_CACHE_HOME/tavolux/working-copies (or
// ~/.cache/tavolux/working-copies); in memory only when neither can be told.
WorkingCopies& working_copies();

}  // namespace tavolux
