/*
 * Turns a list of paths into image paths by walking folders depth first. Each level sorts its
 * names and recurses into files and folders alike, appending to one shared list. Inside a folder,
 * the extension alone decides what is an image.
 */
#include <algorithm>

#include "base/image_format.h"
#include "base/path_text.h"
#include "discovery/discovery.h"

namespace tavolux {

namespace {

bool has_image_extension(const std::filesystem::path& path) {
  auto extension = extension_of(path);
  if (!extension) return false;
  auto lower = lower_case(*extension);
  return lower && is_image_extension(*lower);
}

}  // namespace

std::vector<std::string> expand_image_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& entry : paths) {
    if (points_to_directory(entry)) {
      // Fresh for each entry, so a folder given twice yields its images twice.
      std::set<DirectoryId> entered;
      collect_images(entry, image_folder_depth, out, entered);
    } else {
      out.push_back(path_text(entry));
    }
  }
  return out;
}

void collect_images(const std::filesystem::path& path, std::uint8_t depth,
                    std::vector<std::string>& out, std::set<DirectoryId>& entered) {
  auto id = directory_id(path);
  if (!id) {
    if (has_image_extension(path)) out.push_back(path_text(path));
    return;
  }
  // Files were handled above, so a folder at depth 1 still yields its images, while its subfolders
  // arrive with 0 and stop here, unmarked.
  if (depth == 0 || !entered.insert(*id).second) return;
  // Byte order of the names, so "A.jpg" < "a.jpg" and "IMG_10.jpg" < "IMG_2.jpg".
  std::vector<std::string> names = list_directory(path);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    collect_images(path / name, static_cast<std::uint8_t>(depth - 1), out, entered);
  }
}

}  // namespace tavolux
