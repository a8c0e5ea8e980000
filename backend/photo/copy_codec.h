#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/raster.h"

namespace tavolux {

// How working copies are kept on disk: JPEG at a quality where what the pages show of them
// cannot be told from the photo, about a tenth of the raw size, and quick both ways (see the
// cache figures of bench/render/project_bench).
constexpr int copy_jpeg_quality = 94;

// The copy's pixels as JPEG; empty when the encoder fails.
std::vector<std::uint8_t> encode_copy(const Raster& pixels, int quality = copy_jpeg_quality);

// The pixels of a JPEG that encode_copy wrote, when it decodes whole and to `width` × `height`;
// null for anything else (a damaged or cut file).
std::shared_ptr<Raster> decode_copy(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                    std::uint32_t height);

}  // namespace tavolux
