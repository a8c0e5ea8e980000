#include "base/path_text.h"
#include "discovery/discovery.h"

namespace tavolux {

FoundFiles find_named_files(const std::string& folder, const std::vector<std::string>& names) {
  std::set<std::string> wanted;
  for (const std::string& name : names) {
    // A name from the page is valid UTF-8; one that is not could never match a file anyway.
    wanted.insert(lower_case(name).value_or(name));
  }
  FoundFiles found;
  std::set<DirectoryId> entered;
  collect_named_files(folder, wanted, found, entered);
  return found;
}

void collect_named_files(const std::filesystem::path& directory,
                         const std::set<std::string>& wanted, FoundFiles& found,
                         std::set<DirectoryId>& entered) {
  auto id = directory_id(directory);
  if (!id || !entered.insert(*id).second) return;
  // System listing order, not sorted: the first file met under a name wins.
  for (const std::string& name : list_directory(directory)) {
    std::filesystem::path entry = directory / name;
    if (points_to_directory(entry)) {
      collect_named_files(entry, wanted, found, entered);
    } else if (auto key = lower_case(name); key && wanted.contains(*key)) {
      found.try_emplace(*key, path_text(entry));
    }
    // Relinking usually searches a large tree for a few names: stop once all are found.
    if (found.size() == wanted.size()) return;
  }
}

}  // namespace tavolux
