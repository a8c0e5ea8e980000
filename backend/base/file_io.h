#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tavolux {

// The system's description of an errno value.
std::string system_error_text(int error_number);

// True when the system would see only part of `path` (it holds a NUL byte).
bool is_cut_short(const std::filesystem::path& path);

// Reads the whole file into `bytes`. Returns 0, or the errno value of the failure: EFBIG when it
// holds more than `max_bytes`, which is then never read into memory.
[[nodiscard]] int read_whole_file(const std::filesystem::path& path, std::string& bytes,
                                  std::size_t max_bytes);

}  // namespace tavolux
