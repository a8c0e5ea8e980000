#pragma once

#include <vector>

#include "commands/command.h"

namespace tavolux {

// The commands that touch pixels: importing photos, drawing the preview, exporting the page. The
// image module offers these; the tests and tools link them directly.
std::vector<CommandRow> image_commands();

}  // namespace tavolux
