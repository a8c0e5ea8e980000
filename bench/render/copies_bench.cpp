// The whole job of a user who imports camera photos and exports them on one A4 page, and what the
// working copies that the import keeps save the export and the preview:
//   copies_bench [PHOTOS ...]   (default 40 and 200 photos of 12 MP; photos kept in
//                                /tmp/tavolux-copies-bench)
// For each count, in a fresh process (so that its memory peak is its own): the import with faces
// (load_images, keeping working copies), then the A4 300 DPI export as JPEG and the preview (the
// same page as a PNG in memory, as the preview command answers), each drawn from the working
// copies and, for comparison, from the files alone. Wall and processor time are printed side by
// side: on a shared machine only the processor time and ratios measured together mean much.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/available_parallelism.h"
#include "base/byte_sink.h"
#include "base/vips_runtime.h"
#include "bench_layout.h"
#include "import/face_detector.h"
#include "import/load_images.h"
#include "photo/working_copies.h"
#include "render/cell_source.h"
#include "render/compose.h"
#include "render/png_encoder.h"
#include "render/render_cell.h"
#include "render/write_page.h"

namespace tavolux::bench {
namespace {

constexpr int photo_width = 4000, photo_height = 3000;  // 12 MP
constexpr int distinct_photos = 8;
constexpr std::uint32_t a4_width = 2480, a4_height = 3508;  // at 300 DPI

struct NoEvents : EventEmitter {
  void emit(const std::string&, const Json&) override {}
};

struct Timing {
  double wall_s = 0, cpu_s = 0;
};

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peak_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double load_average() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  return load[0];
}

Timing timed(const std::function<void()>& step) {
  auto start = std::chrono::steady_clock::now();
  double cpu = cpu_seconds();
  step();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          cpu_seconds() - cpu};
}

// The drawn page; throws when it or any of its cells failed.
const Raster& drawn_page(const std::variant<Composition, std::string>& composed) {
  if (auto* error = std::get_if<std::string>(&composed)) throw std::runtime_error(*error);
  const auto& page = std::get<Composition>(composed);
  if (!page.cell_errors.empty()) throw std::runtime_error(page.cell_errors.front());
  return page.canvas;
}

void export_jpeg(const ExportSpec& spec, WorkingCopies* copies, const std::string& path) {
  auto composed = compose(spec, nullptr, max_overlap_bytes, copies);
  std::string error = write_page(drawn_page(composed), path, "jpeg", 92, 300);
  if (!error.empty()) throw std::runtime_error(error);
}

void preview_png(const ExportSpec& spec, WorkingCopies* copies) {
  auto composed = compose(spec, nullptr, max_overlap_bytes, copies);
  MemorySink png;
  std::string error = write_png(drawn_page(composed), {}, png);
  if (!error.empty()) throw std::runtime_error(error);
}

// How many cells the working copies serve: those whose copy has the pixels the cell asks for.
int cells_from_copies(const ExportSpec& spec, WorkingCopies& copies) {
  int served = 0;
  for (const ExportCell& cell : spec.cells) {
    std::optional<WorkingCopy> copy = copies.find(cell.path);
    if (!copy) continue;
    CellSource source = source_from_copy(*copy);
    served += covers(source, shrink_allowance(cell, source.full_width, source.full_height,
                                              spec.width, spec.height));
  }
  return served;
}

void row(const char* name, const Timing& t, const Timing& import) {
  std::printf("  %-34s %7.2f s %7.2f s   %5.2f  %5.2f\n", name, t.wall_s, t.cpu_s,
              t.wall_s / import.wall_s, t.cpu_s / import.cpu_s);
}

int run_child(const std::string& folder, int count) {
  ensure_vips_started();
  std::vector<std::string> photos = one_file_per_cell(
      folder, make_photos(folder, distinct_photos, photo_width, photo_height), count);
  ExportSpec page = mosaic(a4_width, a4_height, count, photos, photo_width, photo_height);
  std::filesystem::path cache = folder + "/cache-" + std::to_string(getpid());
  std::filesystem::remove_all(cache);
  WorkingCopies copies(cache, max_copy_memory_bytes, max_copy_disk_bytes);

  NoEvents events;
  Timing import = timed([&] {
    LoadOutcome outcome = load_images(
        photos, events, [] { return make_detector(); }, &copies);
    if (!outcome.errors.empty()) throw std::runtime_error(outcome.errors.front());
  });
  double import_peak = peak_mb();
  std::size_t copy_mb = copies.memory_bytes() >> 20;
  std::string out = folder + "/page.jpg";
  Timing export_copies = timed([&] { export_jpeg(page, &copies, out); });
  Timing preview_copies = timed([&] { preview_png(page, &copies); });
  double peak = peak_mb();
  copies.wait_for_writes();
  // A later session: nothing in memory, the copies read back from the cache folder.
  WorkingCopies later(cache, max_copy_memory_bytes, max_copy_disk_bytes);
  Timing export_disk = timed([&] { export_jpeg(page, &later, out); });
  Timing export_files = timed([&] { export_jpeg(page, nullptr, out); });
  Timing preview_files = timed([&] { preview_png(page, nullptr); });

  std::printf("%d photos of 12 MP on A4 at 300 DPI, %zu processors, load average %.1f:\n", count,
              available_parallelism(), load_average());
  std::printf(
      "  step                                  wall       cpu    ratio to import (wall, cpu)\n");
  row("import with faces (keeping copies)", import, import);
  row("export JPEG from working copies", export_copies, import);
  row("preview from working copies", preview_copies, import);
  row("export JPEG, copies from the folder", export_disk, import);
  row("export JPEG from the files", export_files, import);
  row("preview from the files", preview_files, import);
  Timing job{import.wall_s + export_copies.wall_s, import.cpu_s + export_copies.cpu_s};
  std::printf(
      "  whole job, import + export: %.2f s wall (%.2f x the import), %.2f s cpu (%.2f x)\n",
      job.wall_s, job.wall_s / import.wall_s, job.cpu_s, job.cpu_s / import.cpu_s);
  std::printf("  cells drawn from working copies: %d of %zu\n", cells_from_copies(page, copies),
              page.cells.size());
  std::printf(
      "  copies in memory %zu MB; peak resident after the import %.0f MB, after export and "
      "preview %.0f MB\n",
      copy_mb, import_peak, peak);
  std::filesystem::remove_all(cache);
  return 0;
}

}  // namespace
}  // namespace tavolux::bench

int main(int argc, char** argv) {
  try {
    std::string folder = "/tmp/tavolux-copies-bench";
    if (argc == 4 && std::string(argv[1]) == "--child")
      return tavolux::bench::run_child(argv[2], std::atoi(argv[3]));
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty()) counts = {40, 200};
    std::filesystem::create_directories(folder);
    for (int count : counts) {
      std::string command =
          std::string(argv[0]) + " --child " + folder + " " + std::to_string(count);
      if (std::system(command.c_str()) != 0) return 1;
      std::printf("\n");
      std::fflush(stdout);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "copies_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
