#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "photo/file_stamp.h"
#include "photo/working_copy.h"

namespace tavolux {

// One working copy on disk: the photo's path and stamp, its sizes, then the raw RGB rows. Raw,
// because writing and reading it costs hardly more than copying the bytes, and no pixel changes.

// Writes `copy` of the photo at `photo_path` to `file`, through a partial file renamed into place;
// false when any step fails (the partial file is then removed).
[[nodiscard]] bool write_copy_file(const std::filesystem::path& file, const std::string& photo_path,
                                   const FileStamp& stamp, const WorkingCopy& copy);

// The copy in `file` when it was made from `photo_path` with that stamp and is whole.
std::optional<WorkingCopy> read_copy_file(const std::filesystem::path& file,
                                          const std::string& photo_path, const FileStamp& stamp);

}  // namespace tavolux
