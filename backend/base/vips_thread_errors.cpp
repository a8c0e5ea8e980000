// libvips keeps one error buffer for the whole process, so while photos are decoded on several
// threads, one photo's failure could be reported with another's text, and a loader probe that
// silences errors on one thread would silence them on all. The functions below replace libvips'
// own buffer functions (libvips calls them through its symbol table, so these definitions take
// their place for libvips too): each thread collects and silences only its own messages, and
// `VError` and `vips_error_buffer` give the calling thread's text.

#include "base/vips_thread_errors.h"

#include <cstdarg>
#include <string>

#include <vips/vips.h>

namespace tavolux {
namespace {

// libvips' own buffer holds this much; a thread that never reads its messages stays bounded.
constexpr std::size_t max_error_text = 10240;

struct ThreadErrors {
  std::string text;
  int frozen = 0;
};

ThreadErrors& this_thread() {
  thread_local ThreadErrors errors;
  return errors;
}

}  // namespace

std::string take_thread_vips_errors() {
  std::string text = std::move(this_thread().text);
  this_thread().text.clear();
  return text;
}

}  // namespace tavolux

extern "C" {

void vips_verror(const char* domain, const char* fmt, va_list ap) {
  tavolux::ThreadErrors& errors = tavolux::this_thread();
  if (errors.frozen > 0 || errors.text.size() >= tavolux::max_error_text) return;
  char* message = g_strdup_vprintf(fmt, ap);
  if (domain) errors.text.append(domain).append(": ");
  errors.text.append(message).append("\n");
  g_free(message);
}

void vips_error_freeze() {
  ++tavolux::this_thread().frozen;
}

void vips_error_thaw() {
  tavolux::ThreadErrors& errors = tavolux::this_thread();
  if (errors.frozen > 0) --errors.frozen;
}

void vips_error_clear() {
  tavolux::this_thread().text.clear();
}

const char* vips_error_buffer() {
  return tavolux::this_thread().text.c_str();
}

char* vips_error_buffer_copy() {
  return g_strdup(tavolux::take_thread_vips_errors().c_str());
}

}  // extern "C"
