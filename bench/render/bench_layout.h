#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/export_spec.h"

namespace tavolux::bench {

// `cells` files in `folder`, one for each cell of a page, as a mosaic shows each photo once. They
// are hard links to `distinct` generated photos of `width` × `height`, made once and kept there:
// a file decodes at the same cost whatever its picture, so a few photos serve any page.
std::vector<std::string> photos_for_cells(const std::string& folder, int distinct, int width,
                                          int height, int cells);

// A page of `cells` cells of varied sizes, as the arrangement would cut it, each showing a
// centred, slightly zoomed part of one of `photos` (every tenth turned a quarter).
ExportSpec mosaic(std::uint32_t width, std::uint32_t height, int cells,
                  const std::vector<std::string>& photos, int photo_width, int photo_height);

}  // namespace tavolux::bench
