#include "base/vips_runtime.h"

#include "base/vips_thread_errors.h"

#include <mutex>
#include <stdexcept>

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

std::string vips_failure_text(const vips::VError& error) {
  // The error holds this thread's messages (or its own text); the next failure starts afresh.
  std::string text = error.what();
  take_thread_vips_errors();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
    text.replace(at, 1, "; ");
  return text.empty() ? "unknown decoder failure" : text;
}

}  // namespace tavolux
