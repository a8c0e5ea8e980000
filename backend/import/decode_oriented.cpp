#include "import/decode_oriented.h"

#include "import/stored_photo.h"

namespace tavolux {

std::variant<UprightImage, std::string> decode_oriented(const std::string& path,
                                                        double max_shrink) {
  auto opened = open_stored_photo(
      path, [max_shrink](int, int) { return max_shrink; }, VIPS_ACCESS_SEQUENTIAL);
  if (auto* error = std::get_if<std::string>(&opened)) return std::move(*error);
  auto& photo = std::get<StoredPhoto>(opened);
  try {
    // Decoding now, not when the caller first reads pixels, so that a broken file fails here;
    // streamed straight into the one buffer that the turns read from.
    vips::VImage decoded = photo.image.copy_memory();
    return UprightImage{turn_upright(decoded, photo.orientation), photo.full_width,
                        photo.full_height};
  } catch (const vips::VError& e) {
    return "decode " + path + ": " + vips_failure_text(e);
  }
}

}  // namespace tavolux
