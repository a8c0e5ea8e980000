/*
 * Makes a uniquely named folder when a TempDir is built, deletes it with the object, and lists its
 * entries by name.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

namespace tavolux::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavolux-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    out.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so sorting makes lists comparable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tavolux::test
