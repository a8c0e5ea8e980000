#pragma once

#include <string>

namespace tavolux {

// The loader maps a shared library's segments as its headers describe them, without checking
// that the file holds them: a library cut short (an interrupted copy, a full disk) would bring the
// program down while it is loaded. Returns why the file at `path` is shorter than its segments, or
// "" when it holds them, or when it is no library of this program's kind (the loader says why).
std::string library_cut_short(const std::string& path);

}  // namespace tavolux
