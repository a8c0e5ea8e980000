#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "discovery/file_system.h"

namespace tavolux {

// How many folder levels `expand_image_paths` reads: the given folder and 9 below it.
inline constexpr std::uint8_t image_folder_depth = 10;

// Folders become the image files inside them, in name order; other entries pass through
// untested. Nothing is de-duplicated.
std::vector<std::string> expand_image_paths(const std::vector<std::string>& paths);

// Appends `path` when it is an image file by extension, or walks it when it is a folder and
// `depth` allows. Links are followed; `entered` holds the folders already walked, so a folder
// reached again (a cycle of links, or two links to one folder) is walked once.
void collect_images(const std::filesystem::path& path, std::uint8_t depth,
                    std::vector<std::string>& out, std::set<DirectoryId>& entered);

// Lower-cased file name -> path of the first file of that name met under `folder`.
using FoundFiles = std::map<std::string, std::string>;
FoundFiles find_named_files(const std::string& folder, const std::vector<std::string>& names);

// Adds the first file met for every wanted name and stops as soon as all are found. `entered`
// holds the folders already walked, so that a cycle of linked folders ends the walk.
void collect_named_files(const std::filesystem::path& directory,
                         const std::set<std::string>& wanted, FoundFiles& found,
                         std::set<DirectoryId>& entered);

// The entries of `paths` that are not an existing regular file, in order, repeats kept.
std::vector<std::string> missing_paths(const std::vector<std::string>& paths);

}  // namespace tavolux
