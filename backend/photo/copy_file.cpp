#include "photo/copy_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tavolux {
namespace {

constexpr char magic[8] = {'T', 'V', 'X', 'C', 'O', 'P', 'Y', '1'};
// Larger copies are not written and a header claiming more is not believed.
constexpr std::uint32_t max_side = 16384;

struct Header {
  char magic[8];
  std::uint64_t file_size;
  std::int64_t modified_ns;
  std::uint32_t full_width, full_height;
  std::uint32_t width, height;
  std::uint32_t path_length;
  std::uint32_t reserved;
};

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false when closing reports a failed write.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool read_exactly(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A name no other writer in this or another process uses at the same time.
std::filesystem::path partial_name(const std::filesystem::path& file) {
  static std::atomic<std::uint64_t> counter{0};
  return std::filesystem::path(file).concat("." + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter++) + ".partial");
}

}  // namespace

bool write_copy_file(const std::filesystem::path& file, const std::string& photo_path,
                     const FileStamp& stamp, const WorkingCopy& copy) {
  const Raster& pixels = *copy.pixels;
  if (pixels.width() > max_side || pixels.height() > max_side) return false;
  Header header{};
  std::memcpy(header.magic, magic, sizeof magic);
  header.file_size = stamp.size;
  header.modified_ns = stamp.modified_ns;
  header.full_width = copy.full_width;
  header.full_height = copy.full_height;
  header.width = pixels.width();
  header.height = pixels.height();
  header.path_length = static_cast<std::uint32_t>(photo_path.size());

  std::filesystem::path partial = partial_name(file);
  Descriptor out(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return false;
  bool written = write_all(out.get(), &header, sizeof header) &&
                 write_all(out.get(), photo_path.data(), photo_path.size()) &&
                 write_all(out.get(), pixels.data(), pixels.byte_size());
  written = out.close() && written;
  if (written && ::rename(partial.c_str(), file.c_str()) == 0) return true;
  ::unlink(partial.c_str());
  return false;
}

std::optional<WorkingCopy> read_copy_file(const std::filesystem::path& file,
                                          const std::string& photo_path, const FileStamp& stamp) {
  Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return std::nullopt;
  Header header{};
  if (!read_exactly(in.get(), &header, sizeof header)) return std::nullopt;
  if (std::memcmp(header.magic, magic, sizeof magic) != 0 || header.file_size != stamp.size ||
      header.modified_ns != stamp.modified_ns || header.path_length != photo_path.size() ||
      header.full_width == 0 || header.full_height == 0 || header.width == 0 ||
      header.height == 0 || header.width > max_side || header.height > max_side) {
    return std::nullopt;
  }
  std::string stored_path(header.path_length, '\0');
  if (!read_exactly(in.get(), stored_path.data(), stored_path.size()) ||
      stored_path != photo_path) {
    return std::nullopt;
  }
  auto pixels = std::make_shared<Raster>(header.width, header.height);
  if (!read_exactly(in.get(), pixels->data(), pixels->byte_size())) return std::nullopt;
  return WorkingCopy{std::move(pixels), header.full_width, header.full_height};
}

}  // namespace tavolux
