/*
 * Reports paths that do not lead to a readable regular file, so a folder counts as missing.
 */
#include "base/path_text.h"
#include "discovery/discovery.h"

namespace tavolux {

std::vector<std::string> missing_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> missing;
  for (const std::string& path : paths) {
    if (!points_to_regular_file(path)) missing.push_back(path_text(path));
  }
  return missing;
}

}  // namespace tavolux
