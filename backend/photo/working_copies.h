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
#include <vector>

#include "photo/copy_folder.h"
#include "photo/file_stamp.h"
#include "photo/working_copy.h"

namespace tavolux {

// What the process keeps in memory of the photos' large copies: some 170 photos of 12 megapixels.
constexpr std::size_t max_copy_memory_bytes = std::size_t{384} << 20;
// What it keeps of their small copies: about 1800 photos.
constexpr std::size_t max_small_copy_memory_bytes = std::size_t{256} << 20;
// What the cache folder may hold before the copies used least recently are removed: some 4000
// photos.
constexpr std::uint64_t max_copy_disk_bytes = std::uint64_t{1} << 30;
// Copies waiting to be written may hold this much beyond the memory limit; past it the writer
// no longer waits for imports and drawings to end.
constexpr std::size_t max_waiting_write_bytes = std::size_t{256} << 20;

// The working copies of photos, found by path and valid only while the file keeps the stamp it
// had when it was read. Each photo has a small copy and a larger one; the most recently used of
// each stay in memory within limits in bytes of their own. Every photo's copies are also written
// to a cache folder, compressed, by a thread of its own that waits while the program imports or
// draws, and read back from there when memory no longer holds them (in a later session, too).
// Thread-safe.
class WorkingCopies {
 public:
  // Without a folder, copies live in memory only.
  WorkingCopies(std::optional<std::filesystem::path> folder, std::size_t max_memory_bytes,
                std::uint64_t max_disk_bytes,
                std::size_t max_small_memory_bytes = max_small_copy_memory_bytes);
  // Finishes the write under way; copies still waiting are not written.
  ~WorkingCopies();
  WorkingCopies(const WorkingCopies&) = delete;
  WorkingCopies& operator=(const WorkingCopies&) = delete;

  // Keeps the copies made from the photo at `path` while it had `stamp`: `copy` as decoded and,
  // when it has more pixels, `small` (fitted into small_copy_side).
  void keep(const std::string& path, const FileStamp& stamp, WorkingCopy copy,
            std::optional<WorkingCopy> small = std::nullopt);
  // The photo's largest copy as the file is now; nothing when there is none or the file changed
  // since its copy was made.
  std::optional<WorkingCopy> find(const std::string& path);
  // The smallest of the photo's copies that `enough` accepts, read from the folder only when
  // memory holds no such copy.
  std::optional<WorkingCopy> find(const std::string& path, const CopyIsEnough& enough);
  // Returns once every copy kept so far is written or given up.
  void wait_for_writes();
  // The large copies' bytes in memory, and the small ones'.
  std::size_t memory_bytes() const;
  std::size_t small_memory_bytes() const;

  // While one lives, copies wait to be written (up to max_waiting_write_bytes): the import or
  // drawing that holds it gets the processors.
  class WritesHeld {
   public:
    explicit WritesHeld(WorkingCopies* copies);
    ~WritesHeld();
    WritesHeld(const WritesHeld&) = delete;
    WritesHeld& operator=(const WritesHeld&) = delete;

   private:
    WorkingCopies* copies_;
  };

 private:
  struct Entry {
    std::string path;
    FileStamp stamp;
    WorkingCopy copy;
  };
  // Copies of one size in memory, the most recently used first, within a limit in bytes. Used
  // under the lock.
  class Recent {
   public:
    explicit Recent(std::size_t max_bytes) : max_bytes_(max_bytes) {}
    void put(Entry entry);
    // The copy of `path` made with `stamp`; a copy made with another stamp is dropped.
    std::optional<WorkingCopy> get(const std::string& path, const FileStamp& stamp);
    std::size_t bytes() const { return bytes_; }

   private:
    void remove(std::list<Entry>::iterator entry);

    std::size_t max_bytes_;
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> by_path_;
    std::size_t bytes_ = 0;
  };
  struct Waiting {
    std::string path;
    FileStamp stamp;
    std::vector<WorkingCopy> copies;  // smallest first
    std::size_t bytes = 0;
  };

  bool may_write() const;
  void write_copies();

  std::optional<CopyFolder> folder_;

  mutable std::mutex lock_;
  Recent large_;
  Recent small_;

  std::deque<Waiting> waiting_;
  std::size_t waiting_bytes_ = 0;
  int holds_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  std::condition_variable work_changed_;
  std::thread writer_;
};

// The process's working copies, on disk in $XDG_CACHE_HOME/tavolux/working-copies (or
// ~/.cache/tavolux/working-copies); in memory only when neither can be told.
WorkingCopies& working_copies();

}  // namespace tavolux
