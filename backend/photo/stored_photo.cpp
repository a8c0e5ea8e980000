#include "photo/stored_photo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/file_io.h"
#include "base/image_format.h"
#include "base/vips_runtime.h"
#include "photo/orientation.h"

namespace tavolux {
namespace {

using vips::VError;
using vips::VImage;
using vips::VOption;
using vips::VSource;

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `size` bytes, retrying short reads; returns the count or -1 with errno set.
ssize_t read_up_to(int fd, void* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Reads the rest of the file; false with errno set on failure.
bool read_all(int fd, std::vector<unsigned char>& out) {
  unsigned char chunk[1 << 16];
  for (;;) {
    ssize_t n = read_up_to(fd, chunk, sizeof chunk);
    if (n < 0) return false;
    out.insert(out.end(), chunk, chunk + n);
    if (static_cast<std::size_t>(n) < sizeof chunk) return true;
  }
}

VipsFailOn fail_on(CutFiles cut) {
  return cut == CutFiles::fail ? VIPS_FAIL_ON_TRUNCATED : VIPS_FAIL_ON_NONE;
}

// Loaders for files libvips recognises by itself; those marked untrusted (not hardened against
// hostile input) are refused.
VImage load_any_trusted(const VSource& source, VipsAccess access, CutFiles cut) {
  const char* loader = vips_foreign_find_load_source(source.get_source());
  if (!loader) throw VError();
  VipsOperation* operation = vips_operation_new(loader);
  if (!operation) throw VError();
  bool untrusted = vips_operation_get_flags(operation) & VIPS_OPERATION_UNTRUSTED;
  g_object_unref(operation);
  if (untrusted) throw VError("unsupported image format");
  return VImage::new_from_source(
      source, "", VImage::option()->set("access", access)->set("fail_on", fail_on(cut)));
}

// The reduction JPEG's decoder can apply while loading: 1, 2, 4 or 8, at most `max_shrink`.
int jpeg_shrink(double max_shrink) {
  int shrink = 1;
  while (shrink < 8 && shrink * 2 <= max_shrink) shrink *= 2;
  return shrink;
}

// WebP decodes at any scale; the scale is chosen so that rounding never drops below size/shrink.
double webp_scale(const VImage& header, double max_shrink) {
  double w = header.width(), h = header.height();
  double scale = std::max(std::ceil(w / max_shrink) / w, std::ceil(h / max_shrink) / h);
  return std::min(1.0, scale + 1e-9);
}

// A libvips view of bytes that we own; the view must end before the bytes do.
class BorrowedBlob {
 public:
  explicit BorrowedBlob(const std::vector<unsigned char>& bytes)
      : blob_(vips_blob_new(nullptr, bytes.data(), bytes.size())) {}
  ~BorrowedBlob() { vips_area_unref(VIPS_AREA(blob_)); }
  BorrowedBlob(const BorrowedBlob&) = delete;
  BorrowedBlob& operator=(const BorrowedBlob&) = delete;
  VipsBlob* get() const { return blob_; }

 private:
  VipsBlob* blob_;
};

VImage load_with_format(ImageFormat format, const VSource& source, VipsAccess access, CutFiles cut,
                        VOption* options) {
  options->set("access", access)->set("fail_on", fail_on(cut));
  switch (format) {
    case ImageFormat::jpeg:
      return VImage::jpegload_source(source, options);
    case ImageFormat::png:
      return VImage::pngload_source(source, options);
    case ImageFormat::gif:
      return VImage::gifload_source(source, options);
    case ImageFormat::tiff:
      return VImage::tiffload_source(source, options);
    case ImageFormat::webp:
      return VImage::webpload_source(source, options);
    case ImageFormat::heif:
      return VImage::heifload_source(source, options);
    case ImageFormat::bmp:
    case ImageFormat::unknown:
      break;
  }
  delete options;
  return load_any_trusted(source, access, cut);
}

// What the decoder itself holds per decoded pixel while it hands out rows. JPEG, TIFF and PNG
// without interlacing decode row by row; the others first decode the whole picture (figures
// measured on 36-megapixel photos; ImageMagick keeps 16-bit RGBA and we copy its result).
std::size_t decoder_bytes_per_pixel(ImageFormat format, const VImage& image) {
  std::size_t stored = static_cast<std::size_t>(image.bands()) * vips_format_sizeof(image.format());
  switch (format) {
    case ImageFormat::jpeg:
    case ImageFormat::tiff:
      return 0;
    case ImageFormat::png:
      return image.get_typeof("interlaced") != 0 && image.get_int("interlaced") != 0 ? stored : 0;
    case ImageFormat::webp:
    case ImageFormat::heif:
      return 8;
    case ImageFormat::gif:
      return 6;
    case ImageFormat::bmp:
      return 8 + stored;
    case ImageFormat::unknown:
      break;
  }
  return stored;
}

std::string mebibytes(std::uint64_t bytes) {
  return std::to_string((bytes + (std::uint64_t{1} << 20) - 1) >> 20) + " MiB";
}

// The message refusing a photo whose decoding would not fit the budget; empty when it fits.
std::string over_budget(const std::string& path, ImageFormat format, const VImage& decoded,
                        std::size_t held_file_bytes, const DecodeBudget& budget) {
  std::uint64_t pixels = std::uint64_t(decoded.width()) * std::uint64_t(decoded.height());
  std::uint64_t needed =
      pixels * (decoder_bytes_per_pixel(format, decoded) + budget.kept_bytes_per_pixel) +
      held_file_bytes;
  if (needed <= budget.max_bytes) return "";
  return "decode " + path + ": decoding it would take " + mebibytes(needed) + ", more than the " +
         mebibytes(budget.max_bytes) + " allowed for one photo";
}

}  // namespace

std::variant<StoredPhoto, std::string> open_stored_photo(const std::string& path,
                                                         const ShrinkLimit& max_shrink_for,
                                                         VipsAccess access,
                                                         const DecodeBudget& budget, CutFiles cut) {
  ensure_vips_started();
  // Only this decode's messages may end up in its error.
  vips_error_clear();
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return "open " + path + ": " + system_error_text(errno);

  unsigned char head[16];
  ssize_t head_size = read_up_to(file.get(), head, sizeof head);
  if (head_size < 0 || ::lseek(file.get(), 0, SEEK_SET) < 0)
    return "read " + path + ": " + system_error_text(errno);
  ImageFormat format = format_from_signature(head, static_cast<std::size_t>(head_size));
  if (format == ImageFormat::unknown) {
    // The BMP decoder guesses the format from the content and could run any of its decoders
    // (SVG, PostScript…): only files that really start as BMP go to it.
    if (format_from_extension(path) == ImageFormat::bmp)
      return "decode " + path + ": the file is not a BMP image";
    format = format_from_extension(path);
  }

  std::vector<unsigned char> whole_file;
  if (format == ImageFormat::bmp) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return "read " + path + ": " + system_error_text(errno);
    if (static_cast<std::uintmax_t>(status.st_size) > max_bmp_bytes) {
      return "decode " + path + ": the BMP file is larger than " +
             std::to_string(max_bmp_bytes >> 20) + " MiB";
    }
    if (!read_all(file.get(), whole_file)) return "read " + path + ": " + system_error_text(errno);
  }

  try {
    StoredPhoto photo;
    VSource source = VSource::new_from_descriptor(file.get());
    BorrowedBlob file_bytes(whole_file);
    VImage header = format == ImageFormat::bmp
                        ? VImage::magickload_buffer(file_bytes.get(),
                                                    VImage::option()->set("fail_on", fail_on(cut)))
                        : load_with_format(format, source, access, cut, VImage::option());
    if (std::int64_t{header.width()} * header.height() > max_photo_pixels) {
      return "decode " + path + ": the image is too large (" + std::to_string(header.width()) +
             " × " + std::to_string(header.height()) + " pixels; at most " +
             std::to_string(max_photo_pixels) + " are accepted)";
    }
    photo.orientation = orientation_of(header);
    bool swap = swaps_sides(photo.orientation);
    photo.full_width = swap ? header.height() : header.width();
    photo.full_height = swap ? header.width() : header.height();
    photo.image = header;
    double max_shrink = max_shrink_for(photo.full_width, photo.full_height);
    if (format == ImageFormat::jpeg && jpeg_shrink(max_shrink) > 1) {
      photo.image = load_with_format(format, source, access, cut,
                                     VImage::option()->set("shrink", jpeg_shrink(max_shrink)));
    } else if (format == ImageFormat::webp && max_shrink > 1) {
      photo.image =
          load_with_format(format, source, access, cut,
                           VImage::option()->set("scale", webp_scale(header, max_shrink)));
    }
    if (std::string refusal = over_budget(path, format, photo.image, whole_file.size(), budget);
        !refusal.empty()) {
      return refusal;
    }
    // The decoder reads from our buffer, which ends with this call.
    if (format == ImageFormat::bmp) photo.image = header.copy_memory();
    return photo;
  } catch (const VError& e) {
    return "decode " + path + ": " + vips_failure_text(e);
  }
}

}  // namespace tavolux
