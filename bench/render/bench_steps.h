#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "render/compose.h"

namespace tavolux::bench {

struct Timing {
  double wall_s = 0, cpu_s = 0;
};

// The wall and processor time a step takes.
Timing timed(const std::function<void()>& step);

// The machine's load average over the last minute: figures measured under load grow with it.
double load_average();

double median(std::vector<double> values);

// The drawn page; throws when it or any of its cells failed.
const Raster& drawn_page(const std::variant<Composition, std::string>& composed);

// The page as the editor asks for its preview on a screen whose longer side has `side` device
// pixels: shrunk to it, never enlarged, only the destinations scaled.
ExportSpec preview_spec(const ExportSpec& page, std::uint32_t side);

struct PreviewTiming {
  Timing compose, encode;
};

// The preview command's work: the page drawn, then encoded as the PNG it answers with.
PreviewTiming preview_png(const ExportSpec& spec, WorkingCopies* copies);

// Draws the page and writes it as `format` to `path`, as the export command does.
void export_page(const ExportSpec& spec, WorkingCopies* copies, const std::string& path,
                 const std::string& format);

}  // namespace tavolux::bench
