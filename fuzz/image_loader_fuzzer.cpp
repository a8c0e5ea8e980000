// A photo file's bytes through the import path: format choice, header, decoding upright, the
// thumbnail and detection images. The bytes live in a memory file, so nothing is written to disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <vips/vips8>

#include "base/vips_runtime.h"
#include "import/photo_images.h"

namespace {

// A few bytes of GIF or PNG can describe hundreds of megapixels that the loader accepts; decoding
// them under the sanitizers takes minutes and finds nothing new, so the fuzzer skips them. The
// size limit itself is covered by the tests' damaged-image table.
constexpr std::int64_t largest_fuzzed_pixels = std::int64_t{16} << 20;

bool small_enough(const std::string& path) {
  try {
    vips::VImage header = vips::VImage::new_from_file(path.c_str());
    return std::int64_t{header.width()} * header.height() <= largest_fuzzed_pixels;
  } catch (const vips::VError&) {
    return true;  // the loader's own error path is worth fuzzing
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (tavolux::ensure_vips_started(), true);
  (void)started;
  int fd = memfd_create("photo", MFD_CLOEXEC);
  if (fd < 0) return 0;
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (write(fd, data, size) == static_cast<ssize_t>(size) && small_enough(path)) {
    // Only crashes and undefined behaviour count here; a refused photo is no finding.
    static_cast<void>(tavolux::make_photo_images(path, true));
  }
  close(fd);
  return 0;
}
