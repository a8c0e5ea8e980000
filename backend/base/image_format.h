#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavolux {

enum class ImageFormat { unknown, jpeg, png, gif, bmp, tiff, webp, heif };

// The format announced by a file's first bytes (at least 12 are needed to tell them all apart).
ImageFormat format_from_signature(const unsigned char* bytes, std::size_t size);

// The format implied by the path's extension, case-insensitively (ASCII letters only, whatever the
// locale).
ImageFormat format_from_extension(const std::string& path);

// Whether a lower-case extension (without the dot) names an image file: the files a folder
// contributes and the ones the decoder recognises by name.
bool is_image_extension(std::string_view lower_extension);

// Every such extension, in the order of the program's table (for the dialogs' filters).
std::vector<std::string> image_extensions();

}  // namespace tavolux
