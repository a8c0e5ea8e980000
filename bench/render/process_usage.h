#pragma once

namespace tavolux::bench {

// Processor time of all the process's threads so far, in seconds: on a shared machine it grows
// less with other programs' load than the wall clock does.
double cpu_seconds();

// The process's largest resident size so far, in MiB.
double peak_mb();

}  // namespace tavolux::bench
