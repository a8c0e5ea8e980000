#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

#include "commands/reply.h"

namespace tavolux {

// A single-page PDF 1.4 whose page, sized from the pixel size and `dpi`, shows one JPEG image
// of `width` × `height` pixels stretched over the whole page.
Bytes pdf_with_jpeg_page(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                         std::uint32_t height, double dpi);

// What a print shop needs besides the picture.
struct PrintShopPdf {
  // Pixels of the picture beyond the trimmed page on every side.
  std::uint32_t bleed = 0;
  bool crop_marks = false;
  std::string title;  // UTF-8
  // The ICC profile of the picture's colours (sRGB), embedded as the output intent.
  std::span<const std::uint8_t> icc_profile;
  std::time_t created = 0;
};

// Millimetres between the trim and the crop marks (or the bleed's edge, when farther), and their
// length.
inline constexpr double crop_mark_gap_mm = 3;
inline constexpr double crop_mark_length_mm = 5;

// The same page as a PDF/X-4 file: the picture fills the BleedBox, the TrimBox is the page without
// the bleed, the MediaBox leaves room for the crop marks at the trim's corners; an sRGB output
// intent, XMP metadata naming PDF/X-4, Trapped False and a document ID.
Bytes pdfx_with_jpeg_page(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                          std::uint32_t height, double dpi, const PrintShopPdf& print_shop);

}  // namespace tavolux
