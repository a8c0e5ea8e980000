// Compares photo import with libvips' own thumbnailer on generated 12- and 24-megapixel JPEGs:
//   import_bench [PHOTOS]   (per size, default 16; needs ImageMagick's convert, exiftool and
//                            vipsthumbnail)
// First where one photo's time goes, step by step; then, in rounds that alternate the two on the
// same files, load_images with one loading thread per processor against vipsthumbnail --size 640
// run as one process per processor, with their ratio. The machine's load average is printed with
// every round: on a shared machine only ratios measured side by side mean much.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/available_parallelism.h"
#include "base/vips_runtime.h"
#include "bench_photos.h"
#include "step_profile.h"
#include "throughput.h"

namespace fs = std::filesystem;
using namespace tavolux;
using namespace tavolux::bench;

namespace {

constexpr int rounds = 3;

double load_average() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  return load[0];
}

void compare_with_vipsthumbnail(const std::string& self, const PhotoSet& photos,
                                const fs::path& out_dir) {
  std::size_t n = photos.all.size();
  std::printf(
      "%s: load_images (%zu threads) against vipsthumbnail --size 640 (%zu processes), "
      "%zu photos:\n",
      photos.label.c_str(), std::min(n, available_parallelism()),
      std::min(n, available_parallelism()), n);
  std::printf(
      "  round  load  import s  cpu ms/photo  peak MB   vips s  cpu ms/photo   ratio "
      "(wall, cpu)\n");
  std::vector<double> wall_ratios, cpu_ratios;
  for (int round = 1; round <= rounds; ++round) {
    RunFigures import = time_import(self, photos);
    RunFigures vips = time_vipsthumbnail(photos, out_dir.string());
    double per_photo = 1e3 / static_cast<double>(n);
    wall_ratios.push_back(import.wall_s / vips.wall_s);
    cpu_ratios.push_back(import.cpu_s / vips.cpu_s);
    std::printf("  %5d  %4.1f  %8.2f  %12.1f  %7.1f  %7.2f  %12.1f   %5.2f  %5.2f\n", round,
                load_average(), import.wall_s, import.cpu_s * per_photo, import.peak_mb,
                vips.wall_s, vips.cpu_s * per_photo, wall_ratios.back(), cpu_ratios.back());
  }
  std::sort(wall_ratios.begin(), wall_ratios.end());
  std::sort(cpu_ratios.begin(), cpu_ratios.end());
  std::printf("  median ratio import / vipsthumbnail: wall %.2f, cpu %.2f\n",
              wall_ratios[rounds / 2], cpu_ratios[rounds / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--child") return import_in_child(argv[2]);

    int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;
    fs::path dir = fs::temp_directory_path() / ("tavolux-import-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "out");
    std::printf("making %d photos each of 4000 × 3000 and 6000 × 4000 in %s …\n", count,
                dir.c_str());
    std::fflush(stdout);
    std::vector<PhotoSet> sets = {make_photo_set(dir, 4000, 3000, count),
                                  make_photo_set(dir, 6000, 4000, count)};
    std::printf("processors: %zu, load average now %.1f\n\n", available_parallelism(),
                load_average());

    ensure_vips_started();
    for (const auto& photos : sets) {
      print_step_profile(photos);
      std::printf("\n");
    }
    for (const auto& photos : sets) {
      compare_with_vipsthumbnail(argv[0], photos, dir / "out");
      std::printf("\n");
    }
    fs::remove_all(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "import_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
