/*
 * Writes and reads one file per photo, laid out as header, table of copies, photo path and then
 * the JPEG data. The writer encodes everything first, because the table in front needs each copy's
 * offset, length and checksum. The reader goes from cheap checks to costly ones and loads only the
 * first copy the caller accepts. Its result keeps apart a file that can never serve, which the
 * caller may delete, and one that merely has nothing for this request.
 */
#include "photo/copy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "photo/copy_codec.h"
#include "photo/fnv_hash.h"

namespace tavolux {
namespace {

constexpr char magic[8] = {'T', 'V', 'X', 'C', 'O', 'P', 'Y', '2'};
// Larger copies are not written and a header claiming more is not believed.
constexpr std::uint32_t max_side = 16384;
// Bounds the table that a reader allocates on the word of the header.
constexpr std::uint32_t max_copies = 4;

// Written to disk as it lies in memory, 40 bytes without padding, in the machine's own byte order.
// A change to this struct or to StoredCopy changes the file format, so the magic has to change
// with it.
struct CopyFileHeader {
  char magic[8];
  std::uint64_t file_size;
  std::int64_t modified_ns;
  std::uint32_t full_width, full_height;
  std::uint32_t path_length;
  std::uint32_t copy_count;
};

// One table entry, 32 bytes without padding; offset counts from the start of the file, and
// checksum covers the JPEG bytes, not the pixels.
struct StoredCopy {
  std::uint32_t width, height;
  std::uint64_t offset, length;
  std::uint64_t checksum;
};

// Owns a file descriptor; close leaves -1 behind, so that the destructor does not close the same
// number twice. A failed open is held as a negative value, which callers test through get.
class CopyDescriptor {
 public:
  explicit CopyDescriptor(int fd) : fd_(fd) {}
  ~CopyDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  CopyDescriptor(const CopyDescriptor&) = delete;
  CopyDescriptor& operator=(const CopyDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false when closing reports a failed write.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// write may take only part of the data, so it is repeated for the rest. A signal's interruption is
// retried, and a result of 0 counts as failure, which keeps the loop from running forever.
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

bool read_exactly(int fd, void* data, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // 0 means the end of the file, so a file cut short fails here.
    if (n <= 0) return false;
    bytes += n;
    offset += static_cast<std::uint64_t>(n);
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

// The offset is tested first so that file_size - offset cannot wrap: in a file of 1000 bytes,
// offset 900 allows a length of 100 but not 101.
bool plausible(const StoredCopy& entry, std::uint64_t file_size) {
  return entry.width > 0 && entry.height > 0 && entry.width <= max_side &&
         entry.height <= max_side && entry.offset <= file_size &&
         entry.length <= file_size - entry.offset;
}

}  // namespace

bool write_copy_file(const std::filesystem::path& file, const std::string& photo_path,
                     const FileStamp& stamp, std::span<const WorkingCopy> copies) {
  if (copies.empty() || copies.size() > max_copies) return false;
  std::vector<std::vector<std::uint8_t>> encoded;
  std::vector<StoredCopy> entries;
  // Where the first JPEG starts: with two copies and a path of 30 bytes, 40 + 64 + 30 = 134.
  std::uint64_t offset =
      sizeof(CopyFileHeader) + copies.size() * sizeof(StoredCopy) + photo_path.size();
  for (const WorkingCopy& copy : copies) {
    const Raster& pixels = *copy.pixels;
    if (pixels.width() > max_side || pixels.height() > max_side) return false;
    encoded.push_back(encode_copy(pixels));
    if (encoded.back().empty()) return false;
    entries.push_back({pixels.width(), pixels.height(), offset, encoded.back().size(),
                       fnv1a(encoded.back().data(), encoded.back().size())});
    offset += encoded.back().size();
  }
  CopyFileHeader header{};
  std::memcpy(header.magic, magic, sizeof magic);
  header.file_size = stamp.size;
  header.modified_ns = stamp.modified_ns;
  // One full size serves the whole file, so all the copies must come from the same photo.
  header.full_width = copies.front().full_width;
  header.full_height = copies.front().full_height;
  header.path_length = static_cast<std::uint32_t>(photo_path.size());
  header.copy_count = static_cast<std::uint32_t>(copies.size());

  std::filesystem::path partial = partial_name(file);
  // O_EXCL makes the open fail if the name is already there, instead of writing into another
  // writer's file.
  CopyDescriptor out(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) return false;
  bool written = write_all(out.get(), &header, sizeof header) &&
                 write_all(out.get(), entries.data(), entries.size() * sizeof(StoredCopy)) &&
                 write_all(out.get(), photo_path.data(), photo_path.size());
  for (const auto& bytes : encoded)
    written = written && write_all(out.get(), bytes.data(), bytes.size());
  // close comes first in the condition so that it runs even after a failed write; it can itself
  // report a write that failed late.
  written = out.close() && written;
  if (written && ::rename(partial.c_str(), file.c_str()) == 0) return true;
  ::unlink(partial.c_str());
  return false;
}

CopyFileRead read_copy_file(const std::filesystem::path& file, const std::string& photo_path,
                            const FileStamp& stamp, const CopyIsEnough& enough) {
  const CopyFileRead unusable{std::nullopt, true};
  CopyDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  // A file that cannot be opened, most often because none was stored, is not reported as unusable.
  if (in.get() < 0) return {};
  struct stat status {};
  if (::fstat(in.get(), &status) != 0) return {};
  auto file_size = static_cast<std::uint64_t>(status.st_size);
  CopyFileHeader header{};
  if (!read_exactly(in.get(), &header, sizeof header, 0) ||
      std::memcmp(header.magic, magic, sizeof magic) != 0 || header.copy_count == 0 ||
      header.copy_count > max_copies || header.full_width == 0 || header.full_height == 0) {
    return unusable;
  }
  // copy_count is at most max_copies by now, so this takes at most 128 bytes.
  std::vector<StoredCopy> entries(header.copy_count);
  std::string stored_path(header.path_length, '\0');
  std::uint64_t path_offset = sizeof header + entries.size() * sizeof(StoredCopy);
  if (header.path_length > file_size ||
      !read_exactly(in.get(), entries.data(), entries.size() * sizeof(StoredCopy), sizeof header) ||
      !read_exactly(in.get(), stored_path.data(), stored_path.size(), path_offset)) {
    return unusable;
  }
  // Another photo whose path has the same name here: its copies are not ours to judge.
  if (stored_path != photo_path) return {};
  if (header.file_size != stamp.size || header.modified_ns != stamp.modified_ns) return unusable;
  // The whole table is checked before any entry is used, so one bad entry condemns the file even
  // if another copy would have been chosen.
  for (const StoredCopy& entry : entries) {
    if (!plausible(entry, file_size)) return unusable;
  }
  for (const StoredCopy& entry : entries) {
    // The decision needs only sizes from the table. Entries keep the order they were written in,
    // smallest first, so the first one accepted is the smallest that will do.
    if (!enough({entry.width, entry.height, header.full_width, header.full_height})) continue;
    std::vector<std::uint8_t> bytes(entry.length);
    // The checksum is compared before decoding because altered JPEG data can still decode, only to
    // wrong pixels.
    if (!read_exactly(in.get(), bytes.data(), bytes.size(), entry.offset) ||
        fnv1a(bytes.data(), bytes.size()) != entry.checksum) {
      return unusable;
    }
    std::shared_ptr<Raster> pixels = decode_copy(bytes, entry.width, entry.height);
    if (!pixels) return unusable;
    return {WorkingCopy{std::move(pixels), header.full_width, header.full_height}, false};
  }
  // Every copy was too small for this request, but the file stays good for a smaller one.
  return {};
}

}  // namespace tavolux
