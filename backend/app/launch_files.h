#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavolux::gtk {

// Files the program was asked to open, at its start or by a later start of the program. The page
// asks for them once it has started up; until then they wait here, and from then on each new
// request goes to the page at once.
// The paths of `files` that are on this machine, in order; remote addresses have none.
std::vector<std::string> local_paths(GFile** files, int count);

class LaunchFiles {
 public:
  using Deliver = std::function<void(const std::vector<std::string>&)>;

  explicit LaunchFiles(Deliver deliver) : deliver_(std::move(deliver)) {}

  void add(const std::vector<std::string>& paths);
  // The page's request: the files kept so far, in the order they came.
  std::vector<std::string> take();

 private:
  Deliver deliver_;
  std::vector<std::string> waiting_;
  bool page_ready_ = false;
};

}  // namespace tavolux::gtk
