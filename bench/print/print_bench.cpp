// Printing against a PDF export of the same page, side by side: the time until the sheets reach
// the print system (drawn into a PDF as GTK's print backends take them) on an A4 page of 200
// photos, and the memory peak of a 100 MP page printed across 20 sheets of A4 against its export.
// Usage: print_bench [photo folder, kept between runs]
// Each measurement runs in a process of its own, so that its peak memory is its own.

#include <cairo-pdf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "base/vips_runtime.h"
#include "bench_layout.h"
#include "print/print_sheets.h"
#include "process_usage.h"
#include "render/compose.h"
#include "render/print_composition.h"
#include "render/write_page.h"

namespace tavolux::bench {
namespace {

constexpr int photo_width = 4000, photo_height = 3000;  // 12 MP
constexpr int repeats = 3;
constexpr double points_per_mm = 72 / 25.4;
// A4 with the quarter-inch margins printers commonly report.
constexpr MmSize a4{210, 297};
constexpr double margin_mm = 6.35;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* output = "/tmp/tavolux-print-bench.pdf";

void export_pdf(const ExportSpec& spec) {
  auto composed = compose(spec, nullptr);
  std::string error =
      write_page(std::get<Composition>(composed).canvas, output, "pdf", 92, spec.dpi);
  if (!error.empty()) std::printf("export failed: %s\n", error.c_str());
}

// The sheets as the print operation draws them: each on its paper, from the one composed page.
void print_pdf(const ExportSpec& spec, bool across_sheets) {
  std::atomic<bool> never{false};
  auto composed = compose_for_print(spec, nullptr, never);
  Composition& drawn = std::get<Composition>(composed);
  PrintPage page{std::move(drawn.canvas), std::min(spec.dpi, max_print_dpi)};
  MmSize printable{a4.width - 2 * margin_mm, a4.height - 2 * margin_mm};
  gtk::PosterOptions options;
  options.across_sheets = across_sheets;
  PosterPlan plan = gtk::plan_sheets(page, {a4, printable}, options);
  cairo_surface_t* pdf =
      cairo_pdf_surface_create(output, a4.width * points_per_mm, a4.height * points_per_mm);
  for (const PosterSheet& sheet : plan.sheets) {
    bool turned = plan.turned;
    MmSize paper = turned ? MmSize{a4.height, a4.width} : a4;
    cairo_pdf_surface_set_size(pdf, paper.width * points_per_mm, paper.height * points_per_mm);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, points_per_mm, points_per_mm);
    cairo_translate(cr, margin_mm, margin_mm);
    if (plan.sheets.size() > 1) {
      gtk::draw_poster_sheet(cr, page, plan, sheet, true);
    } else {
      gtk::draw_fitted_page(cr, page, printable);
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
  }
  cairo_surface_finish(pdf);
  cairo_surface_destroy(pdf);
  std::printf("sheets %zu\n", plan.sheets.size());
}

int child(const std::string& what, const std::string& folder) {
  ensure_vips_started();
  bool big = what.ends_with("-poster");
  int cells = big ? 400 : 200;
  std::uint32_t width = big ? 10000 : 2480, height = big ? 10000 : 3508;  // 300 DPI
  std::vector<std::string> photos = photos_for_cells(folder, 16, photo_width, photo_height, cells);
  ExportSpec spec = mosaic(width, height, cells, photos, photo_width, photo_height);
  spec.dpi = 300;
  auto start = std::chrono::steady_clock::now();
  double cpu = cpu_seconds();
  if (what.starts_with("export")) {
    export_pdf(spec);
  } else {
    print_pdf(spec, big);
  }
  std::printf("%s seconds %.3f cpu %.3f peak_mb %.1f\n", what.c_str(), seconds_since(start),
              cpu_seconds() - cpu, peak_mb());
  std::remove(output);
  return 0;
}

// Runs one measurement in a fresh process and returns its figures' line.
std::string measure(const char* self, const std::string& what, const std::string& folder) {
  std::string command = std::string(self) + " --child " + what + " '" + folder + "'";
  std::string last;
  FILE* pipe = ::popen(command.c_str(), "r");
  char line[512];
  while (pipe && std::fgets(line, sizeof line, pipe)) last = line;
  if (pipe) ::pclose(pipe);
  return last;
}

double field(const std::string& line, const std::string& name) {
  std::size_t at = line.find(name + " ");
  return at == std::string::npos ? 0 : std::strtod(line.c_str() + at + name.size() + 1, nullptr);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace
}  // namespace tavolux::bench

namespace tavolux::bench {
namespace {

int run(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == "--child") return child(argv[2], argv[3]);
  std::string folder = argc > 1 ? argv[1] : "/tmp/tavolux-print-bench-photos";
  // The photos are made once, before anything is timed.
  measure(argv[0], "export-a4", folder);
  std::vector<double> exported, printed;
  for (int round = 0; round < repeats; ++round) {
    std::string e = measure(argv[0], "export-a4", folder);
    std::string p = measure(argv[0], "print-a4", folder);
    std::printf("  %s  %s", e.c_str(), p.c_str());
    exported.push_back(field(e, "seconds"));
    printed.push_back(field(p, "seconds"));
  }
  double e = median(exported), p = median(printed);
  std::printf("A4, 200 photos, 300 DPI: PDF export %.3f s, print %.3f s (medians of %d): %.2f x\n",
              e, p, repeats, p / e);
  std::string export_poster = measure(argv[0], "export-poster", folder);
  std::string print_poster = measure(argv[0], "print-poster", folder);
  std::printf("  %s  %s", export_poster.c_str(), print_poster.c_str());
  double export_peak = field(export_poster, "peak_mb"), print_peak = field(print_poster, "peak_mb");
  std::printf("100 MP page: PDF export peak %.1f MB, printed across sheets of A4 %.1f MB: %.2f x\n",
              export_peak, print_peak, print_peak / export_peak);
  return 0;
}

}  // namespace
}  // namespace tavolux::bench

int main(int argc, char** argv) {
  try {
    return tavolux::bench::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "print_bench: %s\n", error.what());
    return 1;
  }
}
