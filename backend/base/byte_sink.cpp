/*
 * Collects written bytes in memory, or gathers them into blocks for another sink. After the last
 * write the owner must call flush(), or a partial block never reaches the target.
 */
#include "base/byte_sink.h"

namespace tavolux {

std::string MemorySink::write(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return {};
}

bool MemorySink::restart() {
  bytes_.clear();
  return true;
}

BufferedSink::BufferedSink(ByteSink& target, std::size_t capacity)
    : target_(target), capacity_(capacity) {
  buffer_.reserve(capacity);
}

std::string BufferedSink::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // With capacity 4 and 3 bytes held, 6 more go out as two full blocks and leave 1 held.
    std::size_t take = std::min(capacity_ - buffer_.size(), bytes.size());
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    bytes = bytes.subspan(take);
    if (buffer_.size() == capacity_) {
      if (std::string error = flush(); !error.empty()) return error;
    }
  }
  return {};
}

bool BufferedSink::restart() {
  if (!target_.restart()) return false;
  buffer_.clear();
  return true;
}

std::string BufferedSink::flush() {
  std::string error = target_.write(buffer_);
  // Emptied even after a failure, so a failed block is not sent again.
  buffer_.clear();
  return error;
}

}  // namespace tavolux
