#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace tavolux {

std::string system_error_text(int error_number) {
  // The English description: strerror follows the user's language, and the program's messages
  // are English.
  const char* text = strerrordesc_np(error_number);
  return text ? text : "error " + std::to_string(error_number);
}

bool is_cut_short(const std::filesystem::path& path) {
  return path.native().find('\0') != std::string::npos;
}

int read_whole_file(const std::filesystem::path& path, std::string& bytes, std::size_t max_bytes) {
  if (is_cut_short(path)) return EINVAL;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  bytes.clear();
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
    ::close(fd);
    return EFBIG;
  }
  char buffer[1 << 16];
  int failure = 0;
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0 && bytes.size() + static_cast<std::size_t>(got) > max_bytes) {
      // A file that grows while it is read, or a device without a size.
      failure = EFBIG;
      bytes.clear();
      break;
    }
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      failure = errno;
      break;
    }
  }
  ::close(fd);
  return failure;
}

}  // namespace tavolux
