#pragma once

#include <string>

namespace tavolux::gtk {

// Stops the program at once with `message` on standard error and exit status 101.
[[noreturn]] void fatal(const std::string& message);

}  // namespace tavolux::gtk
