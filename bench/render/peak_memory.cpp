// Measures the worst-case peak memory: an export of the largest page whose cells need the
// largest photos decoded whole, while an import loads photos whose decoders hold the most that one
// decode may take. Prints the peak resident size beside the budget that bounds it.
// Usage: peak_memory [folder for the generated photos, kept between runs]
// Making the photos takes a few minutes the first time.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/available_parallelism.h"
#include "base/vips_runtime.h"
#include "import/face_detector.h"
#include "import/load_images.h"
#include "photo/stored_photo.h"
#include "render/compose.h"
#include "render/write_page.h"

namespace tavolux::bench {
namespace {

using vips::VImage;

constexpr int largest_side = 16384;         // max_photo_pixels as a square
constexpr std::uint32_t page_side = 10000;  // the largest page: 100 megapixels
// 16-bit RGBA, interlaced: the decoder holds 8 bytes a pixel, just inside one decode's budget.
constexpr int import_side = 13000;

double mib(double bytes) {
  return bytes / (1 << 20);
}

long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Made in a child process, so that making them does not count in this one's peak.
void make_photos(const std::vector<std::string>& render_photos,
                 const std::vector<std::string>& import_photos) {
  pid_t child = fork();
  if (child == 0) {
    ensure_vips_started();
    for (std::size_t i = 0; i < render_photos.size(); ++i) {
      if (std::filesystem::exists(render_photos[i])) continue;
      std::printf("making %s\n", render_photos[i].c_str());
      std::fflush(stdout);
      VImage ramp = VImage::xyz(largest_side, largest_side)[static_cast<int>(i % 2)] / 64;
      VImage rgb = ramp.bandjoin({ramp * 2, 255 - ramp}).cast(VIPS_FORMAT_UCHAR);
      rgb.jpegsave(render_photos[i].c_str(), VImage::option()->set("Q", 80));
    }
    for (const std::string& path : import_photos) {
      if (std::filesystem::exists(path)) continue;
      std::printf("making %s\n", path.c_str());
      std::fflush(stdout);
      VImage ramp = VImage::xyz(import_side, import_side)[0] * 5;
      VImage rgba = ramp.bandjoin({ramp, ramp}).bandjoin_const({65535}).cast(VIPS_FORMAT_USHORT);
      rgba.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
          .pngsave(path.c_str(), VImage::option()->set("interlace", true)->set("compression", 1));
    }
    std::_Exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "making the photos failed\n");
    std::exit(1);
  }
}

ExportCell cell(const std::string& path, double dx, double dy, double dw, double dh) {
  ExportCell c;
  c.path = path;
  c.sw = c.sh = largest_side;
  c.dx = dx;
  c.dy = dy;
  c.dw = dw;
  c.dh = dh;
  return c;
}

// Two photos decoded whole at once (one per worker), every overlapping picture kept aside up to
// the budget, and one cell too large to keep, drawn again at the end.
ExportSpec largest_page(const std::vector<std::string>& photos) {
  ExportSpec spec;
  spec.width = spec.height = page_side;
  spec.dpi = 300;
  spec.background = "#ffffff";
  spec.cells = {cell(photos[0], 0, 0, page_side, page_side), cell(photos[1], 0, 0, 6500, 6500),
                cell(photos[0], 3500, 3500, 6500, 6500), cell(photos[1], 1000, 1000, 8000, 8000)};
  return spec;
}

struct NoEvents : EventEmitter {
  void emit(const std::string&, const Json&) override {}
};

}  // namespace

int run(const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> render_photos = {folder + "/largest-a.jpg", folder + "/largest-b.jpg"};
  std::vector<std::string> import_photos = {folder + "/deep-interlaced-a.png",
                                            folder + "/deep-interlaced-b.png"};
  make_photos(render_photos, import_photos);
  ensure_vips_started();
  std::printf("baseline peak: %.0f MiB\n", peak_resident_kib() / 1024.0);

  auto start = std::chrono::steady_clock::now();
  std::string export_result;
  std::thread exporter([&] {
    auto composed = compose(largest_page(render_photos), nullptr);
    if (auto* problem = std::get_if<std::string>(&composed)) {
      export_result = *problem;
    } else {
      auto& composition = std::get<Composition>(composed);
      for (const std::string& error : composition.cell_errors)
        std::printf("cell: %s\n", error.c_str());
      export_result = write_page(composition.canvas, folder + "/page.jpg", "jpeg", 90, 300);
    }
    vips_thread_shutdown();
  });
  NoEvents events;
  LoadOutcome loaded = load_images(import_photos, events, [] { return make_detector(); });
  exporter.join();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (const std::string& error : loaded.errors) std::printf("import: %s\n", error.c_str());
  std::printf("import: %zu of %zu photos loaded\n", loaded.loaded.size(), import_photos.size());
  std::printf("export: %s\n", export_result.empty() ? "written" : export_result.c_str());

  double canvas = double{page_side} * page_side * 3;
  double render_decode = double{largest_side} * largest_side * 3;
  double import_decode = double{import_side} * import_side * 8;
  std::size_t workers = available_parallelism();
  double bound = canvas + max_overlap_bytes + workers * render_decode + workers * import_decode;
  double budget_bound = canvas + max_overlap_bytes + 2.0 * workers * max_decode_bytes;
  std::printf("peak resident: %.0f MiB after %.1f s\n", peak_resident_kib() / 1024.0, seconds);
  std::printf(
      "this run's bound: canvas %.0f + kept aside %.0f + %zu render decodes x %.0f + %zu import "
      "decodes x %.0f = %.0f MiB\n",
      mib(canvas), mib(max_overlap_bytes), workers, mib(render_decode), workers, mib(import_decode),
      mib(bound));
  std::printf("budget bound: canvas + kept aside + 2 x %zu decodes x %.0f = %.0f MiB\n", workers,
              mib(max_decode_bytes), mib(budget_bound));
  return 0;
}

}  // namespace tavolux::bench

int main(int argc, char** argv) {
  return tavolux::bench::run(argc > 1 ? argv[1] : "/tmp/tavolux-peak-memory");
}
