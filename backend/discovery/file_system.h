#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavolux {

// Both tests follow symbolic links; a broken link, or a path whose status cannot be read, is
// neither a directory nor a regular file.
bool points_to_directory(const std::filesystem::path& path);
bool points_to_regular_file(const std::filesystem::path& path);

// Device and inode of the directory that `path` leads to, telling a folder reached again through
// a link; nothing when `path` is not a directory.
using DirectoryId = std::pair<dev_t, ino_t>;
std::optional<DirectoryId> directory_id(const std::filesystem::path& path);

// The entry names of a directory in the order the system lists them, without "." and "..";
// empty when it cannot be listed. The listing is read whole and closed before the caller
// descends, so a deep walk does not hold one open descriptor per level.
std::vector<std::string> list_directory(const std::filesystem::path& path);

}  // namespace tavolux
