/*
 * Serves photo copies from two in-memory lists, one per size class, backed by a cache folder that
 * one background thread fills. A kept copy enters memory at once and joins a queue, which the
 * thread empties from the front, storing each entry with the lock released. A lookup stamps the
 * file first, asks memory, then the folder, and puts what it loaded back into memory. One mutex
 * guards the lists, the queue and its counters; one condition variable wakes the writer and those
 * waiting for it.
 */
#include "photo/working_copies.h"

#include <algorithm>
#include <cstdlib>

namespace tavolux {
namespace {

std::optional<std::filesystem::path> user_copies_folder() {
  std::filesystem::path cache;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  // A relative or empty value counts as unset, so the folder never depends on the current
  // directory.
  if (xdg && std::filesystem::path(xdg).is_absolute()) {
    cache = xdg;
  } else if (home && std::filesystem::path(home).is_absolute()) {
    cache = std::filesystem::path(home) / ".cache";
  } else {
    return std::nullopt;
  }
  return cache / "tavolux" / "working-copies";
}

bool is_small(const CopySize& size) {
  return std::max(size.width, size.height) <= small_copy_side;
}

// A backlog this large is not kept at all: later copies are not written.
constexpr std::size_t max_backlog_bytes = 2 * max_waiting_write_bytes;

}  // namespace

void WorkingCopies::Recent::put(Entry entry) {
  std::size_t bytes = entry.copy.byte_size();
  if (auto known = by_path_.find(entry.path); known != by_path_.end()) remove(known->second);
  // A copy over the whole limit is not kept, though the path's older one is already gone. Past
  // this check the loop below stops at the latest when bytes_ reaches 0, so it never evicts from
  // an empty list.
  if (bytes > max_bytes_) return;
  while (bytes_ + bytes > max_bytes_) remove(std::prev(entries_.end()));
  entries_.push_front(std::move(entry));
  by_path_[entries_.front().path] = entries_.begin();
  bytes_ += bytes;
}

std::optional<WorkingCopy> WorkingCopies::Recent::get(const std::string& path,
                                                      const FileStamp& stamp) {
  auto known = by_path_.find(path);
  if (known == by_path_.end()) return std::nullopt;
  if (known->second->stamp != stamp) {
    // The photo changed since: its copy shows what it was.
    remove(known->second);
    return std::nullopt;
  }
  // Splicing moves the node without invalidating its iterator, so by_path_ needs no update.
  entries_.splice(entries_.begin(), entries_, known->second);
  return known->second->copy;
}

void WorkingCopies::Recent::remove(std::list<Entry>::iterator entry) {
  bytes_ -= entry->copy.byte_size();
  // Must come before the list erase, which destroys the path used as key here.
  by_path_.erase(entry->path);
  entries_.erase(entry);
}

WorkingCopies::WorkingCopies(std::optional<std::filesystem::path> folder,
                             std::size_t max_memory_bytes, std::uint64_t max_disk_bytes,
                             std::size_t max_small_memory_bytes)
    : large_(max_memory_bytes), small_(max_small_memory_bytes) {
  if (folder) folder_.emplace(std::move(*folder), max_disk_bytes);
}

WorkingCopies::~WorkingCopies() {
  {
    std::lock_guard guard(lock_);
    // Set under the lock, so the writer cannot miss it between testing its condition and falling
    // asleep.
    stopping_ = true;
    waiting_.clear();
  }
  work_changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void WorkingCopies::keep(const std::string& path, const FileStamp& stamp, WorkingCopy copy,
                         std::optional<WorkingCopy> small) {
  Waiting waiting{path, stamp, {}, 0};
  if (small) waiting.copies.push_back(std::move(*small));
  waiting.copies.push_back(std::move(copy));
  std::lock_guard guard(lock_);
  for (const WorkingCopy& kept : waiting.copies) {
    (is_small(kept.size()) ? small_ : large_).put({path, stamp, kept});
    waiting.bytes += kept.byte_size();
  }
  // The copies stay in memory even when they are not queued. With 500 MiB waiting, another 20 MiB
  // would pass the 512 MiB backlog limit and is not written.
  if (!folder_ || stopping_ || waiting_bytes_ + waiting.bytes > max_backlog_bytes) return;
  waiting_bytes_ += waiting.bytes;
  waiting_.push_back(std::move(waiting));
  if (!writer_.joinable()) writer_ = std::thread([this] { write_copies(); });
  work_changed_.notify_all();
}

std::optional<WorkingCopy> WorkingCopies::find(const std::string& path) {
  // A photo has at most two copies: the larger one, if any, else the small one.
  if (auto large = find(path, [](const CopySize& size) { return !is_small(size); })) return large;
  return find(path, [](const CopySize&) { return true; });
}

std::optional<WorkingCopy> WorkingCopies::find(const std::string& path,
                                               const CopyIsEnough& enough) {
  std::optional<FileStamp> stamp = stamp_of(path);
  if (!stamp) return std::nullopt;
  {
    std::lock_guard guard(lock_);
    // Small before large, so the first copy accepted is the smallest; a stale one is dropped on
    // the way.
    for (Recent* level : {&small_, &large_}) {
      std::optional<WorkingCopy> copy = level->get(path, *stamp);
      if (copy && enough(copy->size())) return copy;
    }
  }
  if (!folder_) return std::nullopt;
  // Read without the lock, so a slow disk does not hold up other threads.
  std::optional<WorkingCopy> copy = folder_->load(path, *stamp, enough);
  if (copy) {
    std::lock_guard guard(lock_);
    (is_small(copy->size()) ? small_ : large_).put({path, *stamp, *copy});
  }
  return copy;
}

void WorkingCopies::wait_for_writes() {
  std::unique_lock guard(lock_);
  // The writer takes an entry off the queue before storing it, so an empty queue alone does not
  // mean the last write has ended. A caller with its own WritesHeld could wait forever here.
  work_changed_.wait(guard, [this] { return waiting_.empty() && !writing_; });
}

std::size_t WorkingCopies::memory_bytes() const {
  std::lock_guard guard(lock_);
  return large_.bytes();
}

std::size_t WorkingCopies::small_memory_bytes() const {
  std::lock_guard guard(lock_);
  return small_.bytes();
}

WorkingCopies::WritesHeld::WritesHeld(WorkingCopies* copies) : copies_(copies) {
  if (!copies_) return;
  std::lock_guard guard(copies_->lock_);
  ++copies_->holds_;
}

WorkingCopies::WritesHeld::~WritesHeld() {
  if (!copies_) return;
  {
    std::lock_guard guard(copies_->lock_);
    --copies_->holds_;
  }
  copies_->work_changed_.notify_all();
}

bool WorkingCopies::may_write() const {
  // Call under the lock. During a hold, 300 MiB waiting lets the writer run until 256 MiB or less
  // remain.
  return holds_ == 0 || waiting_bytes_ > max_waiting_write_bytes;
}

void WorkingCopies::write_copies() {
  std::unique_lock guard(lock_);
  for (;;) {
    work_changed_.wait(guard, [this] { return stopping_ || (!waiting_.empty() && may_write()); });
    if (stopping_) return;
    Waiting entry = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    guard.unlock();
    // Copies that cannot be written are only missing later: pages then read the photo itself.
    static_cast<void>(folder_->store(entry.path, entry.stamp, entry.copies));
    std::size_t bytes = entry.bytes;
    // Lets go of the copies before their bytes are subtracted, so the backlog counts them through
    // the whole write.
    entry = {};
    guard.lock();
    waiting_bytes_ -= bytes;
    writing_ = false;
    work_changed_.notify_all();
  }
}

WorkingCopies& working_copies() {
  static WorkingCopies copies(user_copies_folder(), max_copy_memory_bytes, max_copy_disk_bytes);
  return copies;
}

}  // namespace tavolux
