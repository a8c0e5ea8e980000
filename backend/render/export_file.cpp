/*
 * Gives an export one sink over two kinds of target. open() chooses the route: an existing path
 * that is neither a regular file nor a directory gets a raw descriptor, any other path a
 * ReplacingFile. The later calls branch on whether replacing_ is set, so open() has to succeed
 * first.
 */
#include "render/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_io.h"

namespace tavolux {

ExportFile::~ExportFile() {
  if (direct_fd_ >= 0) ::close(direct_fd_);
}

std::string ExportFile::open(const std::string& path) {
  path_ = path;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
      !S_ISDIR(existing.st_mode)) {
    direct_fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return direct_fd_ < 0 ? system_error_text(errno) : std::string();
  }
  auto file = std::make_unique<ReplacingFile>();
  if (std::string error = file->open(path); !error.empty()) return error;
  replacing_ = std::move(file);
  return {};
}

std::string ExportFile::write(std::span<const std::uint8_t> bytes) {
  if (replacing_) return replacing_->write(bytes);
  while (!bytes.empty()) {
    ssize_t written = ::write(direct_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return system_error_text(errno);
    // The kernel may take only part of the bytes; the rest goes round again.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

bool ExportFile::restart() {
  if (!replacing_) return false;
  // A fresh temporary file; the abandoned one is removed with its object.
  auto file = std::make_unique<ReplacingFile>();
  if (!file->open(path_).empty()) return false;
  // Swapped in only once the new file is open, so a failed restart keeps the current one.
  replacing_ = std::move(file);
  return true;
}

std::string ExportFile::commit() {
  if (replacing_) return replacing_->commit();
  int fd = direct_fd_;
  // Cleared before closing, so the destructor cannot close the descriptor twice.
  direct_fd_ = -1;
  return ::close(fd) == 0 ? std::string() : system_error_text(errno);
}

}  // namespace tavolux
