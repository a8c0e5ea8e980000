#pragma once

#include <cstddef>

namespace tavolux {

// How many processors this process may use: those of its affinity mask, limited by a cgroup CPU
// quota when one is set; 4 when neither can be read.
std::size_t available_parallelism();

}  // namespace tavolux
