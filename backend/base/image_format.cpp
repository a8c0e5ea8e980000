/*
 * Tells an image's format from its first bytes or from its path's extension, with `unknown` when
 * nothing matches. The extension functions share one table, so a new row there changes the lookup,
 * the yes-or-no test and the published list together.
 */
#include "base/image_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace tavolux {
namespace {

bool starts_with(const unsigned char* bytes, std::size_t size, std::string_view prefix,
                 std::size_t offset = 0) {
  return size >= offset + prefix.size() &&
         std::memcmp(bytes + offset, prefix.data(), prefix.size()) == 0;
}

// ISO base media files (HEIC, AVIF) name their brand right after the "ftyp" box type.
bool is_heif(const unsigned char* bytes, std::size_t size) {
  // The match guarantees only 8 bytes, while the brand takes bytes 8 to 11.
  if (!starts_with(bytes, size, "ftyp", 4) || size < 12) return false;
  constexpr std::array<std::string_view, 10> brands = {"heic", "heix", "hevc", "hevx", "heim",
                                                       "heis", "mif1", "msf1", "avif", "avis"};
  std::string_view brand(reinterpret_cast<const char*>(bytes) + 8, 4);
  return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

struct NamedFormat {
  std::string_view extension;
  ImageFormat format;
};

// Extensions are compared exactly, so rows must be lower-case and without the dot.
constexpr std::array<NamedFormat, 13> image_extensions_table = {{
    {"jpg", ImageFormat::jpeg},
    {"jpeg", ImageFormat::jpeg},
    {"jpe", ImageFormat::jpeg},
    {"jfif", ImageFormat::jpeg},
    {"png", ImageFormat::png},
    {"gif", ImageFormat::gif},
    {"bmp", ImageFormat::bmp},
    {"tif", ImageFormat::tiff},
    {"tiff", ImageFormat::tiff},
    {"webp", ImageFormat::webp},
    {"heic", ImageFormat::heif},
    {"heif", ImageFormat::heif},
    {"avif", ImageFormat::heif},
}};

ImageFormat format_of_extension(std::string_view lower_extension) {
  for (const NamedFormat& named : image_extensions_table) {
    if (named.extension == lower_extension) return named.format;
  }
  return ImageFormat::unknown;
}

}  // namespace

ImageFormat format_from_signature(const unsigned char* bytes, std::size_t size) {
  using namespace std::string_view_literals;
  if (starts_with(bytes, size, "\xFF\xD8\xFF"sv)) return ImageFormat::jpeg;
  if (starts_with(bytes, size, "\x89PNG\r\n\x1A\n"sv)) return ImageFormat::png;
  if (starts_with(bytes, size, "GIF87a"sv) || starts_with(bytes, size, "GIF89a"sv))
    return ImageFormat::gif;
  if (starts_with(bytes, size, "BM"sv)) return ImageFormat::bmp;
  // The sv suffix keeps the NUL bytes: as a plain literal, "MM\0*" would shrink to "MM" and match
  // far too much.
  if (starts_with(bytes, size, "II*\0"sv) || starts_with(bytes, size, "MM\0*"sv))
    return ImageFormat::tiff;
  // RIFF also holds other media such as WAV, so the type after the 4-byte size must match too.
  if (starts_with(bytes, size, "RIFF"sv) && starts_with(bytes, size, "WEBP"sv, 8))
    return ImageFormat::webp;
  if (is_heif(bytes, size)) return ImageFormat::heif;
  return ImageFormat::unknown;
}

ImageFormat format_from_extension(const std::string& path) {
  // Looking for either character stops at the last slash, so the dot in "trip.png/notes" is not
  // taken for an extension. A file named just ".png" does count as PNG here.
  auto dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return ImageFormat::unknown;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return format_of_extension(ext);
}

// Does not fold case itself: "PNG" gives false.
bool is_image_extension(std::string_view lower_extension) {
  return format_of_extension(lower_extension) != ImageFormat::unknown;
}

std::vector<std::string> image_extensions() {
  std::vector<std::string> out;
  out.reserve(image_extensions_table.size());
  for (const NamedFormat& named : image_extensions_table) out.emplace_back(named.extension);
  return out;
}

}  // namespace tavolux
