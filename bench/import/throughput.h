#pragma once

#include <string>
#include <vector>

#include "bench_photos.h"

namespace tavolux::bench {

// One timed run of several processes: wall time, their processor time and the largest peak
// resident size among them.
struct RunFigures {
  double wall_s = 0;
  double cpu_s = 0;
  double peak_mb = 0;
};

// load_images on every photo of the set, keeping working copies, in a child process of `self`
// (the benchmark started with --child), with as many loading threads as processors.
RunFigures time_import(const std::string& self, const PhotoSet& photos);

// vipsthumbnail --size 640 on the same photos, split over as many processes as processors.
RunFigures time_vipsthumbnail(const PhotoSet& photos, const std::string& out_dir);

// The child's side of time_import: loads the paths listed one per line in `list_file`; returns
// the process's exit status.
int import_in_child(const std::string& list_file);

}  // namespace tavolux::bench
