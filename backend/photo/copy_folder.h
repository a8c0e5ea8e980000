#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "photo/file_stamp.h"
#include "photo/working_copy.h"

namespace tavolux {

// Working copies kept on disk, one file per photo path, within a limit in bytes: when a new copy
// takes the folder past it, the copies used least recently are removed, so copies of photos that
// no project shows any more leave in their turn. Only files of its own naming are ever touched.
// A folder that cannot be made or written only means that nothing is kept; a file that can never
// serve again (damaged, cut short, or made from an earlier state of its photo) is removed.
class CopyFolder {
 public:
  CopyFolder(std::filesystem::path folder, std::uint64_t max_bytes);

  // Keeps the photo's `copies`, smallest first; false when they could not be written (a full
  // disk, no permission).
  [[nodiscard]] bool store(const std::string& photo_path, const FileStamp& stamp,
                           std::span<const WorkingCopy> copies);
  // The smallest of the copies made from the photo in the state `stamp` describes that `enough`
  // accepts; the file counts as used now.
  std::optional<WorkingCopy> load(const std::string& photo_path, const FileStamp& stamp,
                                  const CopyIsEnough& enough);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path file_for(const std::string& photo_path) const;
  void remove_least_recently_used();

  std::filesystem::path folder_;
  std::uint64_t max_bytes_;
};

}  // namespace tavolux
