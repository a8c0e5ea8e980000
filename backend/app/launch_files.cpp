/*
 * Filters launch files down to local paths, then holds them until the first take(), after which
 * add() passes them straight to the callback.
 */
#include "launch_files.h"

namespace tavolux::gtk {

std::vector<std::string> local_paths(GFile** files, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    g_autofree gchar* path = g_file_get_path(files[i]);
    if (path) paths.emplace_back(path);
  }
  return paths;
}

void LaunchFiles::add(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (page_ready_) {
    deliver_(paths);
  } else {
    waiting_.insert(waiting_.end(), paths.begin(), paths.end());
  }
}

std::vector<std::string> LaunchFiles::take() {
  page_ready_ = true;
  // Leaves the list empty, so a second call does not return the same files again.
  return std::exchange(waiting_, {});
}

}  // namespace tavolux::gtk
