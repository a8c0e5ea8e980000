#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavolux::test {

// Writes `bytes` as the whole file, making its folders first; throws when the write fails, so
// a test never goes on with a fixture that is not there.
void write_bytes(const std::filesystem::path& path, std::string_view bytes);

// The whole file, or nothing when it cannot be read.
std::string read_bytes(const std::filesystem::path& path);

}  // namespace tavolux::test
