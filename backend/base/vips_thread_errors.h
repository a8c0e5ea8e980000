#pragma once

#include <string>

namespace tavolux {

// The libvips messages recorded on the calling thread since they were last taken or cleared;
// empties them. Other threads' messages never appear here.
std::string take_thread_vips_errors();

}  // namespace tavolux
