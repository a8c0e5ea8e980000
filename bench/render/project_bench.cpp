// A family's year on one page: the figures of a project of many 12-megapixel photos, from one run:
//   project_bench [PHOTOS]   (default 1000; needs ImageMagick's convert, exiftool and
//                             vipsthumbnail; photos kept in /tmp/tavolux-project-bench)
// 1. How a working copy is best kept on disk: raw, JPEG at three qualities, lossless WebP.
// 2. The import with faces and working copies against vipsthumbnail --size 640 on the same 12-
//    and 24-megapixel photos, in turn, in processes of their own.
// 3. In one process, as the program runs: PHOTOS photos imported in batches of 100; a preview of
//    an A3 page of all of them on a 4K screen and on a 1920-pixel one; its A3 PDF export; the
//    cache folder once written; the memory peak; the same preview and export in a later session
//    whose copies come from the folder; an A3 page of 48 cells from the copies against the same
//    page from the files (PSNR), and from the files against the least any export of it must
//    decode (each photo once at the reduction its cells allow, on as many threads).
// Wall and processor time are printed side by side with the load average: on a shared machine
// only processor time and ratios measured together mean much.

#include <sys/resource.h>
#include <unistd.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../import/bench_photos.h"
#include "../import/throughput.h"
#include "base/available_parallelism.h"
#include "base/vips_runtime.h"
#include "bench_layout.h"
#include "bench_steps.h"
#include "import/face_detector.h"
#include "import/load_images.h"
#include "photo/copy_codec.h"
#include "photo/decode_oriented.h"
#include "photo/working_copies.h"
#include "process_usage.h"
#include "render/cell_source.h"
#include "render/render_cell.h"

namespace tavolux::bench {
namespace {

namespace fs = std::filesystem;

constexpr int photo_width = 4000, photo_height = 3000;  // 12 MP
constexpr int distinct_photos = 8;
constexpr std::uint32_t a3_width = 3508, a3_height = 4961;  // at 300 DPI
constexpr int import_batch = 100;
constexpr int ratio_photos = 24;  // per size, for the comparison with vipsthumbnail
constexpr int ratio_rounds = 2;
constexpr int page_cells = 48;

struct NoEvents : EventEmitter {
  void emit(const std::string&, const Json&) override {}
};

void print_row(const char* name, const Timing& t, const char* note = "") {
  std::printf("  %-46s %7.2f s wall %7.2f s cpu  load %4.1f %s\n", name, t.wall_s, t.cpu_s,
              load_average(), note);
}

double psnr(const Raster& a, const Raster& b) {
  double squares = 0;
  for (std::size_t i = 0; i < a.byte_size(); ++i) {
    double d = double(a.data()[i]) - double(b.data()[i]);
    squares += d * d;
  }
  if (squares == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 * double(a.byte_size()) / squares);
}

std::uint64_t folder_bytes(const fs::path& folder) {
  std::uint64_t total = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    total += it->file_size(error);
  return total;
}

// 1. One 12 MP photo's copy kept on disk each way, per copy and for 1000 photos.
void compare_cache_formats(const std::string& photo) {
  auto decoded = std::get<UprightRgb8>(decode_upright_rgb8(photo, 4));
  const Raster& copy = decoded.pixels;
  constexpr int runs = 5;
  std::printf("1. A working copy of %u x %u on disk (median of %d, one thread):\n", copy.width(),
              copy.height(), runs);
  std::printf("  format                  write ms  read ms   KB    1000 photos  PSNR\n");
  auto row = [&](const char* name, const std::function<std::vector<std::uint8_t>()>& write,
                 const std::function<Raster(const std::vector<std::uint8_t>&)>& read) {
    std::vector<double> writes, reads;
    std::vector<std::uint8_t> bytes;
    Raster back;
    for (int run = 0; run < runs; ++run) {
      writes.push_back(timed([&] { bytes = write(); }).cpu_s * 1e3);
      reads.push_back(timed([&] { back = read(bytes); }).cpu_s * 1e3);
    }
    std::printf("  %-22s %9.1f %8.1f %6.0f %8.0f MB  %5.1f dB\n", name, median(writes),
                median(reads), bytes.size() / 1024.0, bytes.size() * 1000.0 / 1e6,
                psnr(copy, back));
  };
  row(
      "raw", [&] { return std::vector<std::uint8_t>(copy.data(), copy.data() + copy.byte_size()); },
      [&](const std::vector<std::uint8_t>& bytes) {
        Raster back(copy.width(), copy.height());
        std::copy(bytes.begin(), bytes.end(), back.data());
        return back;
      });
  for (int quality : {92, 94, 95}) {
    std::string name = "JPEG quality " + std::to_string(quality);
    row(
        name.c_str(), [&] { return encode_copy(copy, quality); },
        [&](const std::vector<std::uint8_t>& bytes) {
          auto pixels = decode_copy(bytes, copy.width(), copy.height());
          Raster back(copy.width(), copy.height());
          std::copy_n(pixels->data(), pixels->byte_size(), back.data());
          return back;
        });
  }
  row(
      "WebP lossless",
      [&] {
        std::uint8_t* out = nullptr;
        std::size_t size = WebPEncodeLosslessRGB(copy.data(), int(copy.width()), int(copy.height()),
                                                 int(copy.stride()), &out);
        std::vector<std::uint8_t> bytes(out, out + size);
        WebPFree(out);
        return bytes;
      },
      [&](const std::vector<std::uint8_t>& bytes) {
        Raster back(copy.width(), copy.height());
        WebPDecodeRGBInto(bytes.data(), bytes.size(), back.data(), back.byte_size(),
                          int(back.stride()));
        return back;
      });
}

// 2. The import against vipsthumbnail, in turn on the same photos.
void compare_import(const PhotoSet& photos, const fs::path& out_dir) {
  double per_photo = 1e3 / double(photos.all.size());
  std::printf(
      "2. %s: import with faces and copies (%zu threads) against vipsthumbnail --size 640, "
      "%zu photos:\n",
      photos.label.c_str(), std::min(photos.all.size(), available_parallelism()),
      photos.all.size());
  std::printf(
      "  round  load  import s  cpu ms/photo  peak MB   vips s  cpu ms/photo   ratio "
      "(wall, cpu)\n");
  for (int round = 1; round <= ratio_rounds; ++round) {
    RunFigures import = time_import("/proc/self/exe", photos);
    RunFigures vips = time_vipsthumbnail(photos, out_dir.string());
    std::printf("  %5d  %4.1f  %8.2f  %12.1f  %7.1f  %7.2f  %12.1f   %5.2f  %5.2f\n", round,
                load_average(), import.wall_s, import.cpu_s * per_photo, import.peak_mb,
                vips.wall_s, vips.cpu_s * per_photo, import.wall_s / vips.wall_s,
                import.cpu_s / vips.cpu_s);
  }
}

// Cells of `spec` that the small copies serve, as the composition picks them.
int cells_from_small_copies(const ExportSpec& spec, WorkingCopies& copies) {
  int served = 0;
  for (const ExportCell& cell : spec.cells) {
    auto copy = copies.find(cell.path, [&](const CopySize& size) {
      CellSource shape = copy_source_shape(size);
      return covers(shape, shrink_allowance(cell, size.full_width, size.full_height, spec.width,
                                            spec.height));
    });
    served += copy && std::max(copy->pixels->width(), copy->pixels->height()) <= small_copy_side;
  }
  return served;
}

// The least work any export of the page must do: each photo decoded once, at the reduction its
// cells allow, on as many threads as the composition uses.
Timing decode_floor(const ExportSpec& spec) {
  std::vector<SourceGroup> groups = group_cells_by_source(spec);
  return timed([&] {
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < std::min(spec.cells.size(), available_parallelism()); ++t) {
      threads.emplace_back([&] {
        for (std::size_t g = next++; g < groups.size(); g = next++) {
          auto decoded =
              decode_photo_source(spec.cells[groups[g].cells[0]].path, groups[g].max_shrink);
          if (!std::holds_alternative<CellSource>(decoded))
            throw std::runtime_error(std::get<std::string>(decoded));
        }
        vips_thread_shutdown();
      });
    }
  });
}

void preview_rows(const char* session, const ExportSpec& page, WorkingCopies& copies) {
  for (std::uint32_t side : {3840u, 1920u}) {
    ExportSpec spec = preview_spec(page, side);
    PreviewTiming t = preview_png(spec, &copies);
    Timing total{t.compose.wall_s + t.encode.wall_s, t.compose.cpu_s + t.encode.cpu_s};
    std::string name = std::string("preview ") + std::to_string(spec.width) + " x " +
                       std::to_string(spec.height) + ", " + session;
    std::string note = "(drawing " + std::to_string(t.compose.wall_s).substr(0, 4) +
                       " s; small copies serve " +
                       std::to_string(cells_from_small_copies(spec, copies)) + " of " +
                       std::to_string(spec.cells.size()) + " cells)";
    print_row(name.c_str(), total, note.c_str());
  }
}

// 3. The project of `count` photos, in this process.
int run_project(const std::string& folder, int count) {
  ensure_vips_started();
  std::vector<std::string> photos =
      photos_for_cells(folder, distinct_photos, photo_width, photo_height, count);
  fs::path cache = folder + "/cache-" + std::to_string(getpid());
  fs::remove_all(cache);
  std::printf("3. %d photos of 12 MP, %zu processors:\n", count, available_parallelism());
  WorkingCopies copies(cache, max_copy_memory_bytes, max_copy_disk_bytes);
  NoEvents events;
  Timing import = timed([&] {
    for (std::size_t first = 0; first < photos.size(); first += import_batch) {
      std::vector<std::string> batch(
          photos.begin() + first, photos.begin() + std::min(photos.size(), first + import_batch));
      LoadOutcome outcome = load_images(
          batch, events, [] { return make_detector(); }, &copies);
      if (!outcome.errors.empty()) throw std::runtime_error(outcome.errors.front());
    }
  });
  char note[96];
  std::snprintf(note, sizeof note, "(%.1f ms cpu per photo)", import.cpu_s * 1e3 / count);
  print_row("import in batches of 100, faces and copies", import, note);

  ExportSpec page = mosaic(a3_width, a3_height, count, photos, photo_width, photo_height);
  preview_rows("right after the import", page, copies);
  std::string pdf = folder + "/page.pdf";
  Timing pdf_export = timed([&] { export_page(page, &copies, pdf, "pdf"); });
  std::snprintf(note, sizeof note, "(%.2f x the import)", pdf_export.wall_s / import.wall_s);
  print_row("PDF export A3 300 DPI, right after", pdf_export, note);
  Timing writing = timed([&] { copies.wait_for_writes(); });
  std::snprintf(note, sizeof note, "(%.0f MB in %s)", folder_bytes(cache) / 1e6, cache.c_str());
  print_row("cache folder written, after the export", writing, note);
  std::printf("  copies in memory: large %zu MB, small %zu MB; peak resident so far %.0f MB\n",
              copies.memory_bytes() >> 20, copies.small_memory_bytes() >> 20, peak_mb());

  {
    WorkingCopies later(cache, max_copy_memory_bytes, max_copy_disk_bytes);
    preview_rows("later session, copies on disk", page, later);
    preview_rows("later session, again", page, later);
    Timing again = timed([&] { export_page(page, &later, pdf, "pdf"); });
    print_row("PDF export A3, later session", again);
  }

  std::vector<std::string> some(photos.begin(), photos.begin() + std::min(count, page_cells));
  ExportSpec small_page = mosaic(a3_width, a3_height, page_cells, some, photo_width, photo_height);
  // One page aside at a time beside the one from the files, as the program holds one.
  std::optional<std::variant<Composition, std::string>> from_files, from_copies;
  Timing drawn_files = timed([&] { from_files = compose(small_page, nullptr); });
  Timing floor = decode_floor(small_page);
  Timing drawn_copies =
      timed([&] { from_copies = compose(small_page, nullptr, max_overlap_bytes, &copies); });
  double psnr_memory = psnr(drawn_page(*from_copies), drawn_page(*from_files));
  from_copies.reset();
  {
    WorkingCopies later(cache, max_copy_memory_bytes, max_copy_disk_bytes);
    from_copies = compose(small_page, nullptr, max_overlap_bytes, &later);
  }
  double psnr_disk = psnr(drawn_page(*from_copies), drawn_page(*from_files));
  from_copies.reset();
  from_files.reset();
  std::printf("  A3 page of %d cells:\n", page_cells);
  print_row("  drawn from the copies", drawn_copies);
  std::snprintf(note, sizeof note, "(%.2f x the floor, cpu %.2f x)",
                drawn_files.wall_s / floor.wall_s, drawn_files.cpu_s / floor.cpu_s);
  print_row("  drawn from the files", drawn_files, note);
  print_row("  floor: each photo decoded once, reduced", floor);
  std::printf("  PSNR from copies against from files: %.1f dB in memory, %.1f dB from the folder\n",
              psnr_memory, psnr_disk);
  std::printf("  peak resident of the whole process: %.0f MB\n", peak_mb());
  fs::remove_all(cache);
  return 0;
}

}  // namespace
}  // namespace tavolux::bench

int main(int argc, char** argv) {
  using namespace tavolux::bench;
  try {
    if (argc == 3 && std::string(argv[1]) == "--child") return import_in_child(argv[2]);
    std::string folder = "/tmp/tavolux-project-bench";
    if (argc == 4 && std::string(argv[1]) == "--project")
      return run_project(folder, std::atoi(argv[3]));
    int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    fs::create_directories(folder + "/out");
    tavolux::ensure_vips_started();
    std::printf("processors %zu, load average %.1f\n\n", tavolux::available_parallelism(),
                load_average());
    compare_cache_formats(
        photos_for_cells(folder, distinct_photos, photo_width, photo_height, 1)[0]);
    std::printf("\n");
    fs::path sets = fs::path(folder) / "ratio";
    fs::remove_all(sets);
    fs::create_directories(sets);
    for (auto [width, height] : {std::pair{4000, 3000}, std::pair{6000, 4000}}) {
      compare_import(make_photo_set(sets, width, height, ratio_photos), fs::path(folder) / "out");
      std::printf("\n");
    }
    fs::remove_all(sets);
    std::fflush(stdout);
    // In a process of its own, so that its memory peak is its own.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string command = self + " --project " + folder + " " + std::to_string(count);
    return std::system(command.c_str()) == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "project_bench: %s\n", error.what());
    return 1;
  }
}
