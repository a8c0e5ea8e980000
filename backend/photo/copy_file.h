#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "photo/file_stamp.h"
#include "photo/working_copy.h"

namespace tavolux {

// One photo's working copies on disk: the photo's path and stamp, each copy's size, place and
// checksum, then the copies as JPEG (see copy_codec.h), smallest first, so that a reader takes
// the one it needs without reading the others.

// Writes the `copies` (smallest first) of the photo at `photo_path` to `file`, through a partial
// file renamed into place, so that another process never reads half a file; false when any step
// fails (the partial file is then removed).
[[nodiscard]] bool write_copy_file(const std::filesystem::path& file, const std::string& photo_path,
                                   const FileStamp& stamp, std::span<const WorkingCopy> copies);

struct CopyFileRead {
  std::optional<WorkingCopy> copy;
  // The file can never serve: damaged, cut short, or made from an earlier state of the photo.
  bool unusable = false;
};

// The smallest copy in `file` that `enough` accepts, when the file holds copies of `photo_path`
// as `stamp` describes it.
CopyFileRead read_copy_file(const std::filesystem::path& file, const std::string& photo_path,
                            const FileStamp& stamp, const CopyIsEnough& enough);

}  // namespace tavolux
