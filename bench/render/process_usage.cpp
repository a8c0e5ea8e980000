/*
 * Both figures come from getrusage for the calling process alone, leaving out its children.
 */
#include "process_usage.h"

#include <sys/resource.h>

namespace tavolux::bench {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peak_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in KiB, so 2048 gives 2.0.
  return usage.ru_maxrss / 1024.0;
}

}  // namespace tavolux::bench
