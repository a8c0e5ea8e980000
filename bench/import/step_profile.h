#pragma once

#include "bench_photos.h"

namespace tavolux::bench {

// Prints where the time of one photo's import goes, step by step, on one thread: processor time
// of the whole process (which other programs on the machine inflate less than wall time) and
// wall time, per photo, and the face detector's share.
void print_step_profile(const PhotoSet& photos);

}  // namespace tavolux::bench
