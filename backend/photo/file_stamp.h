#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavolux {

// What tells one state of a file from another without reading it: its size and the time it was
// last modified. A photo saved again since gets another stamp.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` now; nothing when it cannot be examined.
std::optional<FileStamp> stamp_of(const std::string& path);

}  // namespace tavolux
