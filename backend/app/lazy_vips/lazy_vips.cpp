// Loads libvips the first time the program calls it. Linked at start-up, libvips and the hundred
// libraries it needs took about a tenth of the time to the editor's first frame, before main()
// ran; no part of the window needs it. The trampolines (trampolines.sh) jump through
// tavolux_vips_entries, whose entries lead here until the library is in.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
extern void* tavolux_vips_entries[];
extern const char* const tavolux_vips_names[];
extern const unsigned long tavolux_vips_count;
void* tavolux_vips_resolve(unsigned long index);
}

namespace {

[[noreturn]] void cannot_load(const char* what) {
  std::fprintf(stderr, "tavolux: cannot load libvips: %s\n", what);
  std::fflush(nullptr);
  std::abort();
}

void load_vips() {
  // Global, as when linked: libvips' own calls must reach the program's error buffer functions,
  // and its modules (HEIF, PDF…) look up its symbols.
  void* library = dlopen(TAVOLUX_VIPS_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) cannot_load(dlerror());
  for (unsigned long i = 0; i < tavolux_vips_count; ++i) {
    void* address = dlsym(library, tavolux_vips_names[i]);
    if (address == nullptr) cannot_load(dlerror());
    __atomic_store_n(&tavolux_vips_entries[i], address, __ATOMIC_RELEASE);
  }
}

}  // namespace

extern "C" void* tavolux_vips_resolve(unsigned long index) {
  static std::once_flag loaded;
  std::call_once(loaded, load_vips);
  return __atomic_load_n(&tavolux_vips_entries[index], __ATOMIC_ACQUIRE);
}
