#include <mutex>
#include <stdexcept>

#include "import/decode_oriented.h"

namespace tavolux {

void ensure_vips_started() {
  static std::once_flag started;
  std::call_once(started, [] {
    if (VIPS_INIT("tavolux") != 0) throw std::runtime_error("libvips could not be started");
    // Photos are processed in parallel one per thread, so libvips' own worker threads would only
    // compete with them; and no photo is opened twice, so caching decoded pixels only costs memory.
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_cache_set_max_files(0);
  });
}

}  // namespace tavolux
