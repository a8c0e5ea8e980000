// A photo file's bytes through the import path: format choice, header, decoding upright, the
// thumbnail and detection images. The bytes live in a memory file, so nothing is written to disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/vips_runtime.h"
#include "import/photo_images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (tavolux::ensure_vips_started(), true);
  (void)started;
  int fd = memfd_create("photo", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, data, size) == static_cast<ssize_t>(size)) {
    tavolux::make_photo_images("/proc/self/fd/" + std::to_string(fd), true);
  }
  close(fd);
  return 0;
}
