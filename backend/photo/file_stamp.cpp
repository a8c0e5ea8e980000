/*
 * Builds the stamp from one stat call, which follows symbolic links; a directory, a device or a
 * missing file yields none.
 */
#include "photo/file_stamp.h"

#include <sys/stat.h>

namespace tavolux {

std::optional<FileStamp> stamp_of(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(status.st_size),
                   std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace tavolux
