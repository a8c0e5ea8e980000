/*
 * Tells what a path leads to and what a folder holds, through POSIX calls. The type tests and the
 * folder identity share one status lookup, which follows links and turns a failure into an empty
 * result. Listing opens the folder itself and reports a failure to open as no names.
 */
#include "discovery/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace tavolux {

namespace {

std::optional<struct stat> status_of(const std::filesystem::path& path) {
  // The system would see only the part before a NUL byte: a different path.
  if (path.native().find('\0') != std::string::npos) return std::nullopt;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

bool is_dot_entry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

bool points_to_directory(const std::filesystem::path& path) {
  auto status = status_of(path);
  return status && S_ISDIR(status->st_mode);
}

bool points_to_regular_file(const std::filesystem::path& path) {
  auto status = status_of(path);
  return status && S_ISREG(status->st_mode);
}

std::optional<DirectoryId> directory_id(const std::filesystem::path& path) {
  auto status = status_of(path);
  // Other kinds of file have a device and inode too, so the type is checked before the pair counts
  // as a folder's identity.
  if (!status || !S_ISDIR(status->st_mode)) return std::nullopt;
  return DirectoryId{status->st_dev, status->st_ino};
}

std::vector<std::string> list_directory(const std::filesystem::path& path) {
  std::vector<std::string> names;
  if (path.native().find('\0') != std::string::npos) return names;
  std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(path.c_str()));
  if (!directory) return names;
  // Null means the end or a read error; either way the names gathered so far are returned.
  while (const dirent* entry = ::readdir(directory.get())) {
    if (!is_dot_entry(entry->d_name)) names.emplace_back(entry->d_name);
  }
  return names;
}

}  // namespace tavolux
