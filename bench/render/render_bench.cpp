// Times composing and encoding pages of many photo cells, against the time it takes only to
// decode their photos, and reports peak memory. Usage: render_bench [photo folder]
// Each measurement runs in a fresh process so that its peak memory is its own.

#include <png.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/available_parallelism.h"
#include "base/byte_sink.h"
#include "base/vips_runtime.h"
#include "bench_layout.h"
#include "photo/decode_oriented.h"
#include "process_usage.h"
#include "render/cell_geometry.h"
#include "render/cell_source.h"
#include "render/compose.h"
#include "render/png_encoder.h"
#include "render/write_page.h"

namespace tavolux::bench {
namespace {

// Times three jobs for each page scenario, decoding alone, composing and encoding, by running this
// same executable again as a child for each job. The parent passes a part name, a scenario index
// and the photo folder; the child rebuilds the page description from them and prints lines of a
// name and a value. The parent echoes those lines and reads the numbers back. Decoding has to run
// before composing, because its largest picture size goes into the composing child's memory
// budget. Over the repeats the parent keeps the lowest times and the highest peak, then prints
// ratios.
constexpr int photo_count = 16;
constexpr int repeats = 3;
constexpr int photo_width = 6000, photo_height = 4000;  // 24 MP

struct Scenario {
  const char* name;
  std::uint32_t width, height;
  int cells;
  // Each string is both the output file's extension and the format given to write_page; "png" also
  // starts the in-memory comparison.
  std::vector<std::string> formats;
};

// A child finds its scenario by its index here, and parent and child agree because they are the
// same executable.
const std::vector<Scenario> scenarios = {
    {"A3 300 DPI, 100 cells", 3508, 4961, 100, {"png", "jpeg", "pdf"}},
    {"A4 300 DPI, 100 cells", 2480, 3508, 100, {"webp"}},
    {"10000 x 10000, 400 cells", 10000, 10000, 400, {"png", "jpeg"}},
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the second field of statm, resident pages, times the page size: 25600 pages of 4096 bytes
// give 100 MB. A file that cannot be opened or parsed gives 0.
double current_mb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Never more threads than cells: 100 cells on 8 processors give 8 workers, 3 cells give 3.
std::size_t workers_for(std::size_t cells) {
  return std::min(cells, available_parallelism());
}

// Decodes every picture once at the reduction the composition asks for, on as many threads as
// the composition uses: the least work any composition of this page must do.
void run_floor(const ExportSpec& spec) {
  ensure_vips_started();
  std::vector<SourceGroup> groups = group_cells_by_source(spec);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> largest{0}, total{0};
  auto start = std::chrono::steady_clock::now();
  double cpu_start = cpu_seconds();
  {
    // The threads join when this block ends, so the totals printed below are final.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < workers_for(spec.cells.size()); ++t) {
      threads.emplace_back([&] {
        // The shared counter gives each group to exactly one thread; a thread stops at its first
        // index past the end, so surplus threads finish at once.
        for (std::size_t g = next++; g < groups.size(); g = next++) {
          auto decoded =
              decode_photo_source(spec.cells[groups[g].cells[0]].path, groups[g].max_shrink);
          std::size_t bytes = std::get<CellSource>(decoded).pixels->byte_size();
          total += bytes;
          // Raises the shared maximum without a lock. A failed exchange reloads `seen`, so the
          // loop ends once this size is stored or a size at least as large is there: with 50
          // stored first, a thread holding 30 leaves without writing.
          for (std::size_t seen = largest;
               bytes > seen && !largest.compare_exchange_weak(seen, bytes);) {
          }
        }
        // libvips keeps per-thread data that a thread it did not create must release itself before
        // ending.
        vips_thread_shutdown();
      });
    }
  }
  std::printf("floor_cpu_seconds %.3f\n", cpu_seconds() - cpu_start);
  std::printf("floor_seconds %.3f\nlargest_source_mb %.1f\ndecoded_mb %.1f\ngroups %zu\n",
              seconds_since(start), largest / 1048576.0, total / 1048576.0, groups.size());
}

// libpng at level 1 with every row Sub-filtered, into memory: the yardstick for our PNG writer.
std::size_t libpng_into_memory(const Raster& canvas) {
  std::vector<std::uint8_t> out;
  out.reserve(canvas.byte_size() / 2);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng hands its output to this callback in pieces, and the I/O pointer leads back to `out`,
  // which therefore has to outlive the write struct.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + size);
      },
      nullptr);
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, canvas.width(), canvas.height(), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // 11811 pixels per metre is 300 DPI (300 / 0.0254).
  png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < canvas.height(); ++y) {
    png_write_row(png, const_cast<png_bytep>(canvas.row(y)));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out.size();
}

void run_compose(const ExportSpec& spec, double largest_source_mb) {
  ensure_vips_started();
  // Read after libvips has started and before composing, so the budget counts the library's own
  // memory once and none of the composition's.
  double baseline = current_mb();
  double cell_mb = 0;
  for (const ExportCell& cell : spec.cells) {
    // Cells are clipped to the page, so parts hanging over the edge add nothing to the budget.
    VisiblePart part = visible_part(destination_of(cell), spec.width, spec.height);
    cell_mb += 3.0 * part.count_x * part.count_y / 1048576.0;
  }
  // Three bytes per pixel; 3508 x 4961 comes to 49.8 MB. Starting with 3.0 keeps the whole product
  // in floating point, clear of 32-bit overflow.
  double canvas_mb = 3.0 * spec.width * spec.height / 1048576.0;
  std::size_t workers = workers_for(spec.cells.size());

  auto start = std::chrono::steady_clock::now();
  double cpu_start = cpu_seconds();
  auto composed = compose(spec, nullptr);
  double compose_seconds = seconds_since(start);
  std::printf("compose_cpu_seconds %.3f\n", cpu_seconds() - cpu_start);
  auto& page = std::get<Composition>(composed);
  if (!page.cell_errors.empty()) std::printf("cell_error %s\n", page.cell_errors[0].c_str());
  // Allows each worker two reduced sources of the largest size on top of the canvas and all cell
  // pictures.
  double budget = baseline + canvas_mb + cell_mb + 2.0 * workers * largest_source_mb;
  std::printf("compose_seconds %.3f\n", compose_seconds);
  std::printf("compose_peak_mb %.1f\n", peak_mb());
  std::printf(
      "memory_budget_mb %.1f (process before %.1f + canvas %.1f + cell pictures %.1f + "
      "2 x %zu workers x largest reduced source %.1f)\n",
      budget, baseline, canvas_mb, cell_mb, workers, largest_source_mb);
}

void run_encoders(const ExportSpec& spec, const std::vector<std::string>& formats) {
  auto composed = compose(spec, nullptr);
  // A reference into `composed`, which must stay alive for the whole loop.
  const Raster& canvas = std::get<Composition>(composed).canvas;
  for (const std::string& format : formats) {
    std::string path = "/tmp/tavolux-render-bench-out." + format;
    auto start = std::chrono::steady_clock::now();
    std::string error = write_page(canvas, path, format, 90, spec.dpi);
    double took = seconds_since(start);
    // A failed write is reported beside its time and the loop goes on. The joined message is a
    // temporary that lives until printf returns.
    std::printf("write_%s_seconds %.3f (to a file, flushed to disk)%s\n", format.c_str(), took,
                error.empty() ? "" : (" FAILED: " + error).c_str());
    std::remove(path.c_str());
    if (format != "png") continue;
    // The same encoding into memory, ours and libpng's, taking the best of three each.
    double ours = 1e9, theirs = 1e9;
    std::size_t ours_size = 0, theirs_size = 0;
    for (int round = 0; round < 3; ++round) {
      MemorySink sink;
      sink.bytes().reserve(canvas.byte_size() / 2);  // growing the buffer is not the encoder's cost
      start = std::chrono::steady_clock::now();
      std::string failure = write_png(canvas, spec.dpi, sink);
      ours = std::min(ours, seconds_since(start));
      if (!failure.empty()) throw std::runtime_error("png_in_memory: " + failure);
      ours_size = sink.bytes().size();
      // Drops our output once its size is noted, so that it is not held during libpng's turn.
      sink.bytes() = Bytes();
      start = std::chrono::steady_clock::now();
      theirs_size = libpng_into_memory(canvas);
      theirs = std::min(theirs, seconds_since(start));
    }
    std::printf("png_in_memory ours %.3f s (%.1f MB), libpng level 1 Sub %.3f s (%.1f MB)\n", ours,
                ours_size / 1048576.0, theirs, theirs_size / 1048576.0);
  }
}

// Splits each line at its first space, so "compose_seconds 1.234" is stored under compose_seconds.
// The value keeps the rest of the line, newline included, which std::stod ignores after the
// number. Lines without a space are echoed but not stored, a repeated name keeps its last value,
// and a pipe that fails to open gives an empty map.
std::map<std::string, std::string> run_child(const std::string& command) {
  std::map<std::string, std::string> values;
  FILE* pipe = ::popen(command.c_str(), "r");
  char line[1024];
  while (pipe && std::fgets(line, sizeof line, pipe)) {
    std::printf("    %s", line);
    std::string text = line;
    std::size_t space = text.find(' ');
    if (space != std::string::npos) values[text.substr(0, space)] = text.substr(space + 1);
  }
  if (pipe) ::pclose(pipe);
  std::fflush(stdout);
  return values;
}

int run(int argc, char** argv) {
  std::string folder = "/tmp/tavolux-render-bench-photos";
  // The argument order must match the command built by `child` below: part, scenario index, folder
  // and, for composing, the largest source in MB.
  if (argc >= 5 && std::string(argv[1]) == "--child") {
    std::string part = argv[2];
    const Scenario& s = scenarios.at(std::stoul(argv[3]));
    folder = argv[4];
    auto photos = photos_for_cells(folder, photo_count, photo_width, photo_height, s.cells);
    ExportSpec spec = mosaic(s.width, s.height, s.cells, photos, photo_width, photo_height);
    if (part == "floor") run_floor(spec);
    if (part == "compose") run_compose(spec, std::stod(argv[5]));
    if (part == "encode") run_encoders(spec, s.formats);
    return 0;
  }
  if (argc >= 2) folder = argv[1];
  photos_for_cells(folder, photo_count, photo_width, photo_height, 0);  // before any timing
  {
    // Every fresh page of memory costs the kernel (and a virtual machine's host) some work; the
    // canvas pays it in full and decoding alone does not.
    std::size_t size = std::size_t{256} << 20;
    auto start = std::chrono::steady_clock::now();
    PixelStorage fresh = allocate_pixels(size);
    // Writing is what makes the kernel supply the pages; allocation alone may not.
    std::memset(fresh.get(), 1, size);
    // 256 MB is a quarter of a GB, hence the factor 4: 0.05 s is printed as 0.20.
    std::printf("first touch of a fresh canvas here: %.2f s per GB\n", seconds_since(start) * 4);
  }
  std::string exe(4096, '\0');
  // readlink adds no terminator and returns the length, so the string is cut to it; a failure's -1
  // becomes an empty string instead of a huge size.
  exe.resize(std::max<ssize_t>(0, ::readlink("/proc/self/exe", exe.data(), exe.size())));
  std::printf(
      "Each cell shows its own file, linked to one of %d photos of %d x %d in %s; %u processors. "
      "Times are the best of %d runs.\n",
      photo_count, photo_width, photo_height, folder.c_str(), std::thread::hardware_concurrency(),
      repeats);
  for (std::size_t i = 0; i < scenarios.size(); ++i) {
    std::printf("\n%s\n", scenarios[i].name);
    // Shows the heading before the children's long runs rather than after them.
    std::fflush(stdout);
    auto child = [&](const char* part, const std::string& last_argument = "") {
      std::string command = exe;
      command.append(" --child ").append(part).append(" ").append(std::to_string(i));
      command.append(" ").append(folder).append(" ").append(last_argument);
      return run_child(command);
    };
    double floor = 1e9, composing = 1e9, floor_cpu = 1e9, composing_cpu = 1e9, peak = 0, budget = 0;
    for (int round = 0; round < repeats; ++round) {
      auto decoded = child("floor");
      auto composed = child("compose", decoded["largest_source_mb"]);
      // A name the child did not print reads as an empty string, at which std::stod throws and
      // main ends the bench with status 1.
      floor = std::min(floor, std::stod(decoded["floor_seconds"]));
      composing = std::min(composing, std::stod(composed["compose_seconds"]));
      floor_cpu = std::min(floor_cpu, std::stod(decoded["floor_cpu_seconds"]));
      composing_cpu = std::min(composing_cpu, std::stod(composed["compose_cpu_seconds"]));
      peak = std::max(peak, std::stod(composed["compose_peak_mb"]));
      // Not a minimum or maximum: the last round's budget stands, and it varies slightly with that
      // process's baseline.
      budget = std::stod(composed["memory_budget_mb"]);
    }
    // Runs once per scenario, and its figures are only echoed.
    child("encode");
    // Best time over best time, possibly from different rounds: 1.00 s and 1.25 s give 1.25,
    // within the target.
    std::printf("  decoding only %.3f s, composing %.3f s: ratio %.2f (target at most 1.30)\n",
                floor, composing, composing / floor);
    std::printf("  processor time: decoding only %.3f s, composing %.3f s: ratio %.2f\n", floor_cpu,
                composing_cpu, composing_cpu / floor_cpu);
    std::printf("  peak while composing %.0f MB of a %.0f MB budget\n", peak, budget);
  }
  return 0;
}

}  // namespace
}  // namespace tavolux::bench

int main(int argc, char** argv) {
  try {
    return tavolux::bench::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "render_bench: %s\n", error.what());
    return 1;
  }
}
