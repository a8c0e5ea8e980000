#include "fatal.h"

#include <unistd.h>

#include <cstdio>

namespace tavolux::gtk {

void fatal(const std::string& message) {
  std::fprintf(stderr, "tavolux: %s\n", message.c_str());
  std::fflush(nullptr);
  // Worker threads may still hold locks; skip the destructors that would wait for them.
  _exit(101);
}

}  // namespace tavolux::gtk
