#include "base/replacing_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "base/file_io.h"

namespace tavolux {

namespace {

std::atomic<unsigned> temporary_counter{0};

// A link is written through, as opening the path for writing would: the link stays a link.
std::filesystem::path real_target(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error)) return target;
  std::filesystem::path resolved = std::filesystem::canonical(target, error);
  return error ? target : resolved;
}

std::string errno_text() {
  return system_error_text(errno);
}

// The process id in a temporary file name made for `target` (".NAME.PID.N.tmp"), or 0.
pid_t writer_of(const std::string& entry, const std::string& target_name) {
  std::string prefix = "." + target_name + ".";
  if (entry.size() <= prefix.size() + 4 || entry.compare(0, prefix.size(), prefix) != 0 ||
      entry.compare(entry.size() - 4, 4, ".tmp") != 0)
    return 0;
  std::string_view rest(entry.data() + prefix.size(), entry.size() - prefix.size() - 4);
  pid_t pid = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  return error == std::errc() && end < rest.data() + rest.size() && *end == '.' ? pid : 0;
}

// Removes the temporary files that writers of `target` left when they were killed mid-write:
// those named for a process that no longer runs.
void remove_leftovers(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    pid_t writer = writer_of(entry.path().filename().native(), target.filename().native());
    if (writer > 0 && writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH)
      ::unlink(entry.path().c_str());
  }
}

}  // namespace

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

std::string ReplacingFile::open(const std::filesystem::path& target) {
  if (is_cut_short(target)) return system_error_text(EINVAL);
  target_ = real_target(target);
  struct stat existing {};
  bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return system_error_text(EISDIR);
  // Renaming would replace a file that the user may not write; refuse as opening it would.
  if (exists && ::access(target_.c_str(), W_OK) != 0) return errno_text();

  remove_leftovers(target_);
  std::string prefix = "." + target_.filename().native() + "." + std::to_string(::getpid()) + ".";
  for (;;) {
    std::filesystem::path candidate =
        target_.parent_path() / (prefix + std::to_string(temporary_counter++) + ".tmp");
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = candidate;
      break;
    }
    if (errno != EEXIST) return errno_text();
  }
  // Keep the permissions the user gave the file being replaced.
  if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0) return errno_text();
  return {};
}

std::string ReplacingFile::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno_text();
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

std::string ReplacingFile::commit() {
  if (::fsync(fd_) != 0) return errno_text();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return errno_text();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errno_text();
  committed_ = true;
  // Make the rename itself durable. The new file is already in place, so a folder that cannot
  // be synced changes nothing the caller could act on.
  std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
  int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return {};
}

}  // namespace tavolux
