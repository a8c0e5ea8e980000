#pragma once

#include <cstdint>
#include <span>

#include "commands/reply.h"

namespace tavolux {

// A single-page PDF 1.4 whose page, sized from the pixel size and `dpi`, shows one JPEG image
// of `width` × `height` pixels stretched over the whole page.
Bytes pdf_with_jpeg_page(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                         std::uint32_t height, double dpi);

}  // namespace tavolux
