#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/export_spec.h"

namespace tavolux::bench {

// Photos of `width` × `height` used by the layouts; made once and kept in `folder`.
std::vector<std::string> make_photos(const std::string& folder, int count, int width, int height);

// `count` files in `folder`, one for each cell of a page, as a mosaic shows each photo once. They
// are hard links to `photos`: a file decodes at the same cost whatever its picture, and so the
// benchmark needs only a few generated photos.
std::vector<std::string> one_file_per_cell(const std::string& folder,
                                           const std::vector<std::string>& photos, int count);

// A page of `cells` cells of varied sizes, as the arrangement would cut it, each showing a
// centred, slightly zoomed part of one of `photos` (every tenth turned a quarter).
ExportSpec mosaic(std::uint32_t width, std::uint32_t height, int cells,
                  const std::vector<std::string>& photos, int photo_width, int photo_height);

}  // namespace tavolux::bench
