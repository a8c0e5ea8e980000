// The whole job of a user who imports camera photos and exports them on one A4 page, and what the
// working copies that the import keeps save the export and the preview:
//   copies_bench [PHOTOS ...]   (default 40 and 200 photos of 12 MP; photos kept in
//                                /tmp/tavolux-copies-bench)
// For each count, in a fresh process (so that its memory peak is its own): the import with faces
// (load_images, keeping working copies), then the A4 300 DPI export as JPEG, drawn from the working
// copies and, for comparison, from the files alone; then the preview as the preview command
// makes it (the page drawn, then encoded as a PNG in memory), with each step apart, at the size
// the editor asks for on a 1920-pixel screen and on a 4K one. Wall and processor time are printed
// side by side: on a shared machine only the processor time and ratios measured together mean
// much.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "process_usage.h"
#include "render/cell_source.h"
#include "render/compose.h"
#include "render/png_encoder.h"
#include "render/print_composition.h"
#include "render/render_cell.h"
#include "render/write_page.h"

namespace tavolux::bench {
namespace {

constexpr int photo_width = 4000, photo_height = 3000;  // 12 MP
constexpr int distinct_photos = 8;
constexpr std::uint32_t a4_width = 2480, a4_height = 3508;  // at 300 DPI
// Screens the preview is drawn for, by their longer side in device pixels: on a 4K screen the
// A4 page is drawn whole.
constexpr std::uint32_t screen_sides[] = {1920, 3840};
constexpr int preview_runs = 5;

struct NoEvents : EventEmitter {
  void emit(const std::string&, const Json&) override {}
};

struct Timing {
  double wall_s = 0, cpu_s = 0;
};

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

struct PreviewTiming {
  Timing compose, encode;
};

// The preview command's work: the page drawn, then encoded as the PNG it answers with.
PreviewTiming preview_png(const ExportSpec& spec, WorkingCopies* copies) {
  PreviewTiming timing;
  std::optional<std::variant<Composition, std::string>> composed;
  timing.compose = timed([&] { composed = compose(spec, nullptr, max_overlap_bytes, copies); });
  const Raster& canvas = drawn_page(*composed);
  timing.encode = timed([&] {
    MemorySink png;
    std::string error = write_preview_png(canvas, png);
    if (!error.empty()) throw std::runtime_error(error);
  });
  return timing;
}

// The page as the editor asks for its preview on a screen whose longer side has `side` device
// pixels: shrunk to it, never enlarged, only the destinations scaled.
ExportSpec preview_spec(const ExportSpec& page, std::uint32_t side) {
  double factor = std::min(1.0, double(side) / std::max(page.width, page.height));
  return spec_at_resolution(page, page.dpi * factor);
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Medians of several previews of one page, each step apart.
PreviewTiming median_preview(const ExportSpec& spec, WorkingCopies& copies) {
  std::vector<double> figures[4];
  for (int run = 0; run < preview_runs; ++run) {
    PreviewTiming t = preview_png(spec, &copies);
    for (int i = 0;
         double value : {t.compose.wall_s, t.compose.cpu_s, t.encode.wall_s, t.encode.cpu_s}) {
      figures[i++].push_back(value);
    }
  }
  return {{median(figures[0]), median(figures[1])}, {median(figures[2]), median(figures[3])}};
}

void preview_row(const std::string& name, const PreviewTiming& t) {
  std::printf("  %-34s %5.2f %5.2f   %5.2f %5.2f   %5.2f s %5.2f s\n", name.c_str(),
              t.compose.wall_s, t.compose.cpu_s, t.encode.wall_s, t.encode.cpu_s,
              t.compose.wall_s + t.encode.wall_s, t.compose.cpu_s + t.encode.cpu_s);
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

// The export's PNG writer against the preview's on an A4 page of real photos, whose detail, unlike
// the generated photos' grain, survives being reduced to a cell and costs the compressor more.
void compare_png_writers() {
  ensure_vips_started();
  std::vector<std::string> faces;
  for (int i = 1; i <= 3; ++i) {
    faces.push_back(std::string(SHARED_FACES_DIR) + "/sample" + std::to_string(i) + ".jpg");
  }
  // Every sample has at least 1920 × 1280 pixels.
  auto composed = compose(mosaic(a4_width, a4_height, 200, faces, 1920, 1280), nullptr);
  const Raster& canvas = drawn_page(composed);
  std::printf("A4 page of real photos as PNG in memory, median of %d runs:\n", preview_runs);
  const std::pair<const char*, std::function<std::string(ByteSink&)>> writers[] = {
      {"export's writer", [&](ByteSink& sink) { return write_png(canvas, {}, sink); }},
      {"preview's writer", [&](ByteSink& sink) { return write_preview_png(canvas, sink); }},
  };
  // Named apart rather than as a structured binding: clang before 16 cannot capture one in a
  // lambda.
  for (const auto& writer : writers) {
    const char* name = writer.first;
    const auto& write = writer.second;
    std::vector<double> wall, cpu;
    std::size_t size = 0;
    for (int run = 0; run < preview_runs; ++run) {
      MemorySink png;
      Timing t = timed([&] {
        if (std::string error = write(png); !error.empty()) throw std::runtime_error(error);
      });
      wall.push_back(t.wall_s);
      cpu.push_back(t.cpu_s);
      size = png.bytes().size();
    }
    std::printf("  %-18s %5.2f s wall %5.2f s cpu  %5.1f MB\n", name, median(wall), median(cpu),
                size / 1048576.0);
  }
}

int run_child(const std::string& folder, int count) {
  ensure_vips_started();
  std::vector<std::string> photos =
      photos_for_cells(folder, distinct_photos, photo_width, photo_height, count);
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
  std::vector<PreviewTiming> previews;
  for (std::uint32_t side : screen_sides) {
    previews.push_back(median_preview(preview_spec(page, side), copies));
  }
  double peak = peak_mb();
  copies.wait_for_writes();
  // A later session: nothing in memory, the copies read back from the cache folder.
  WorkingCopies later(cache, max_copy_memory_bytes, max_copy_disk_bytes);
  Timing export_disk = timed([&] { export_jpeg(page, &later, out); });
  Timing export_files = timed([&] { export_jpeg(page, nullptr, out); });
  PreviewTiming preview_files = preview_png(page, nullptr);

  std::printf("%d photos of 12 MP on A4 at 300 DPI, %zu processors, load average %.1f:\n", count,
              available_parallelism(), load_average());
  std::printf(
      "  step                                  wall       cpu    ratio to import (wall, cpu)\n");
  row("import with faces (keeping copies)", import, import);
  row("export JPEG from working copies", export_copies, import);
  row("export JPEG, copies from the folder", export_disk, import);
  row("export JPEG from the files", export_files, import);
  std::printf(
      "  preview                            compose       encode        total\n"
      "                                     wall  cpu     wall  cpu     wall     cpu\n");
  for (std::size_t i = 0; i < previews.size(); ++i) {
    ExportSpec spec = preview_spec(page, screen_sides[i]);
    preview_row(std::to_string(spec.width) + " x " + std::to_string(spec.height) +
                    " from copies (median of " + std::to_string(preview_runs) + ")",
                previews[i]);
  }
  preview_row("whole page from the files (once)", preview_files);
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
    tavolux::bench::compare_png_writers();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "copies_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
