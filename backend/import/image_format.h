#pragma once

#include <cstddef>
#include <string>

namespace tavolux {

enum class ImageFormat { unknown, jpeg, png, gif, bmp, tiff, webp, heif };

// The format announced by a file's first bytes (at least 12 are needed to tell them all apart).
ImageFormat format_from_signature(const unsigned char* bytes, std::size_t size);

// The format implied by the path's extension, case-insensitively.
ImageFormat format_from_extension(const std::string& path);

}  // namespace tavolux
