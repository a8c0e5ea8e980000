/*
 * Wraps the program's drawing and encoding functions as steps the render benchmarks can time or
 * simply run. Errors those functions return as strings become exceptions here, so a page that
 * failed, even in one cell, yields no figure.
 */
#include "bench_steps.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "base/byte_sink.h"
#include "process_usage.h"
#include "render/png_encoder.h"
#include "render/print_composition.h"
#include "render/write_page.h"

namespace tavolux::bench {

Timing timed(const std::function<void()>& step) {
  auto start = std::chrono::steady_clock::now();
  double cpu = cpu_seconds();
  step();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          cpu_seconds() - cpu};
}

double load_average() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  return load[0];
}

// Takes its own copy because nth_element reorders it. An even count gives the upper of the two
// middle values, 3 for 1, 2, 3, 4; the list must not be empty.
double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The result refers into `composed`, which must outlive it; do not pass a temporary.
const Raster& drawn_page(const std::variant<Composition, std::string>& composed) {
  if (auto* error = std::get_if<std::string>(&composed)) throw std::runtime_error(*error);
  const auto& page = std::get<Composition>(composed);
  if (!page.cell_errors.empty()) throw std::runtime_error(page.cell_errors.front());
  return page.canvas;
}

// A 2480 × 3508 page at 300 DPI for a side of 1754 gets factor 0.5 and so 150 DPI; for a side of
// 5000 it stays at 300.
ExportSpec preview_spec(const ExportSpec& page, std::uint32_t side) {
  double factor = std::min(1.0, double(side) / std::max(page.width, page.height));
  return spec_at_resolution(page, page.dpi * factor);
}

PreviewTiming preview_png(const ExportSpec& spec, WorkingCopies* copies) {
  PreviewTiming timing;
  // Declared outside the timed step so that the canvas is still there for encoding.
  std::optional<std::variant<Composition, std::string>> composed;
  timing.compose = timed([&] { composed = compose(spec, nullptr, max_overlap_bytes, copies); });
  const Raster& canvas = drawn_page(*composed);
  timing.encode = timed([&] {
    // Encoding into memory keeps disk writes out of the figure.
    MemorySink png;
    std::string error = write_preview_png(canvas, png);
    if (!error.empty()) throw std::runtime_error(error);
  });
  return timing;
}

void export_page(const ExportSpec& spec, WorkingCopies* copies, const std::string& path,
                 const std::string& format) {
  auto composed = compose(spec, nullptr, max_overlap_bytes, copies);
  std::string error = write_page(drawn_page(composed), path, format, 92, spec.dpi);
  if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace tavolux::bench
