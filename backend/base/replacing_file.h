#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "base/byte_sink.h"

namespace tavolux {

// Replaces a file whole: the new content goes to a temporary file in the same folder, is flushed
// to disk and then renamed over the target. A crash or a full disk therefore leaves either the
// old file or the new one, never a truncated mix. The temporary file is named
// ".NAME.PID.N.tmp"; opening removes those that writers killed mid-write left behind. Every step
// returns the system's description of its failure, or an empty string.
class ReplacingFile : public ByteSink {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacingFile() override;

  [[nodiscard]] std::string open(const std::filesystem::path& target);
  [[nodiscard]] std::string write(std::span<const std::uint8_t> bytes) override;
  // What was written stays in the temporary file.
  [[nodiscard]] bool restart() override { return false; }
  [[nodiscard]] std::string commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace tavolux
