/*
 * Tells an image's format in two independent ways: from the first bytes of its data or from the
 * ending of its path. The byte check tries fixed signatures through one bounds-checked comparison
 * and takes the first that matches, looking no further than byte 12.
 */
#include "import/image_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

namespace tavolux {
namespace {

// The size is tested first, so memcmp stays within the data: input that is too short simply does
// not match.
bool starts_with(const unsigned char* bytes, std::size_t size, std::string_view prefix,
                 std::size_t offset = 0) {
  return size >= offset + prefix.size() &&
         std::memcmp(bytes + offset, prefix.data(), prefix.size()) == 0;
}

// ISO base media files (HEIC, AVIF) name their brand right after the "ftyp" box type.
bool is_heif(const unsigned char* bytes, std::size_t size) {
  // Bytes 0 to 3 hold the box's size, which varies, so the match starts at byte 4. The brand takes
  // bytes 8 to 11, hence the 12.
  if (!starts_with(bytes, size, "ftyp", 4) || size < 12) return false;
  constexpr std::array<std::string_view, 10> brands = {"heic", "heix", "hevc", "hevx", "heim",
                                                       "heis", "mif1", "msf1", "avif", "avis"};
  std::string_view brand(reinterpret_cast<const char*>(bytes) + 8, 4);
  return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

}  // namespace

ImageFormat format_from_signature(const unsigned char* bytes, std::size_t size) {
  using namespace std::string_view_literals;
  if (starts_with(bytes, size, "\xFF\xD8\xFF"sv)) return ImageFormat::jpeg;
  if (starts_with(bytes, size, "\x89PNG\r\n\x1A\n"sv)) return ImageFormat::png;
  if (starts_with(bytes, size, "GIF87a"sv) || starts_with(bytes, size, "GIF89a"sv))
    return ImageFormat::gif;
  if (starts_with(bytes, size, "BM"sv)) return ImageFormat::bmp;
  // The sv suffix keeps the zero byte: as a plain C string "MM\0*" would end after "MM" and match
  // far more files.
  if (starts_with(bytes, size, "II*\0"sv) || starts_with(bytes, size, "MM\0*"sv))
    return ImageFormat::tiff;
  if (starts_with(bytes, size, "RIFF"sv) && starts_with(bytes, size, "WEBP"sv, 8))
    return ImageFormat::webp;
  if (is_heif(bytes, size)) return ImageFormat::heif;
  return ImageFormat::unknown;
}

ImageFormat format_from_extension(const std::string& path) {
  // Looking for a slash as well keeps a dot in a folder name from counting: in "trip.png/scan" the
  // last hit is the slash, so the answer is unknown.
  auto dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return ImageFormat::unknown;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return ImageFormat::jpeg;
  if (ext == "png") return ImageFormat::png;
  if (ext == "gif") return ImageFormat::gif;
  if (ext == "bmp" || ext == "dib") return ImageFormat::bmp;
  if (ext == "tif" || ext == "tiff") return ImageFormat::tiff;
  if (ext == "webp") return ImageFormat::webp;
  if (ext == "heic" || ext == "heif" || ext == "avif") return ImageFormat::heif;
  return ImageFormat::unknown;
}

}  // namespace tavolux
