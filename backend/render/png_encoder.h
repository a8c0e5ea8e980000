#pragma once

#include <optional>
#include <string>

#include "base/byte_sink.h"
#include "base/raster.h"

namespace tavolux {

// Writes `canvas` as an RGB PNG: every row with the Sub filter, deflated for speed, and stored
// without compression when that would be smaller. With `dpi`, a physical-size chunk is added.
// Returns an empty string, or a message beginning "png header: " or "png data: ".
// The rows are deflated in bands on every processor and written as they are done, so a page of
// any size takes little memory beyond its canvas.
[[nodiscard]] std::string write_png(const Raster& canvas, std::optional<double> dpi,
                                    ByteSink& sink);

// The same PNG without the physical-size chunk, deflated in one piece on one thread with about
// half the processor time: it holds the filtered rows and the compressed stream at once, each up
// to the canvas's size, which suits a preview of screen size. Returns what write_png does.
[[nodiscard]] std::string write_preview_png(const Raster& canvas, ByteSink& sink);

}  // namespace tavolux
