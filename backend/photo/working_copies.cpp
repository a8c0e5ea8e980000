#include "photo/working_copies.h"

#include <cstdlib>

namespace tavolux {
namespace {

std::optional<std::filesystem::path> user_copies_folder() {
  std::filesystem::path cache;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && std::filesystem::path(xdg).is_absolute()) {
    cache = xdg;
  } else if (home && std::filesystem::path(home).is_absolute()) {
    cache = std::filesystem::path(home) / ".cache";
  } else {
    return std::nullopt;
  }
  return cache / "tavolux" / "working-copies";
}

}  // namespace

WorkingCopies::WorkingCopies(std::optional<std::filesystem::path> folder,
                             std::size_t max_memory_bytes, std::uint64_t max_disk_bytes)
    : max_memory_bytes_(max_memory_bytes) {
  if (folder) folder_.emplace(std::move(*folder), max_disk_bytes);
}

WorkingCopies::~WorkingCopies() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    waiting_.clear();
  }
  work_changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void WorkingCopies::keep(const std::string& path, const FileStamp& stamp, WorkingCopy copy) {
  std::size_t bytes = copy.byte_size();
  keep_in_memory({path, stamp, copy});
  if (!folder_) return;
  {
    std::lock_guard guard(lock_);
    if (stopping_ || waiting_bytes_ + bytes > max_waiting_write_bytes) return;
    waiting_.push_back({path, stamp, std::move(copy)});
    waiting_bytes_ += bytes;
    if (!writer_.joinable()) writer_ = std::thread([this] { write_copies(); });
  }
  work_changed_.notify_all();
}

void WorkingCopies::keep_in_memory(Entry entry) {
  std::size_t bytes = entry.copy.byte_size();
  std::lock_guard guard(lock_);
  if (auto known = by_path_.find(entry.path); known != by_path_.end()) {
    memory_bytes_ -= known->second->copy.byte_size();
    recent_.erase(known->second);
    by_path_.erase(known);
  }
  if (bytes > max_memory_bytes_) return;
  while (memory_bytes_ + bytes > max_memory_bytes_) {
    memory_bytes_ -= recent_.back().copy.byte_size();
    by_path_.erase(recent_.back().path);
    recent_.pop_back();
  }
  recent_.push_front(std::move(entry));
  by_path_[recent_.front().path] = recent_.begin();
  memory_bytes_ += bytes;
}

std::optional<WorkingCopy> WorkingCopies::find(const std::string& path) {
  std::optional<FileStamp> stamp = stamp_of(path);
  if (!stamp) return std::nullopt;
  {
    std::lock_guard guard(lock_);
    if (auto known = by_path_.find(path); known != by_path_.end()) {
      if (known->second->stamp == *stamp) {
        recent_.splice(recent_.begin(), recent_, known->second);
        return known->second->copy;
      }
      // The photo changed since: its copy shows what it was.
      memory_bytes_ -= known->second->copy.byte_size();
      recent_.erase(known->second);
      by_path_.erase(known);
    }
  }
  if (!folder_) return std::nullopt;
  std::optional<WorkingCopy> copy = folder_->load(path, *stamp);
  if (copy) keep_in_memory({path, *stamp, *copy});
  return copy;
}

void WorkingCopies::wait_for_writes() {
  std::unique_lock guard(lock_);
  work_changed_.wait(guard, [this] { return waiting_.empty() && !writing_; });
}

std::size_t WorkingCopies::memory_bytes() const {
  std::lock_guard guard(lock_);
  return memory_bytes_;
}

void WorkingCopies::write_copies() {
  std::unique_lock guard(lock_);
  for (;;) {
    work_changed_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    Entry entry = std::move(waiting_.front());
    waiting_.pop_front();
    writing_ = true;
    guard.unlock();
    // A copy that cannot be written is only missing later: pages then read the photo itself.
    static_cast<void>(folder_->store(entry.path, entry.stamp, entry.copy));
    std::size_t bytes = entry.copy.byte_size();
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
