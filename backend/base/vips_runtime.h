#pragma once

#include <string>

#include <vips/vips8>

namespace tavolux {

// Starts libvips once per process (safe to call from any thread, any number of times).
void ensure_vips_started();

// The text of the libvips failure just caught on this thread, on one line; clears the thread's
// libvips messages.
std::string vips_failure_text(const vips::VError& error);

}  // namespace tavolux
