/*
 * Turns one path into the record of a photo in a fixed order: stamp, decode, find faces, encode
 * the thumbnail, hand over the working copies. A failure to decode or encode comes back as text
 * and ends the work before anything is kept. The record gives the size of the full photo, while
 * faces are fractions and so hold at any scale.
 */
#include "import/load_one.h"

#include <algorithm>
#include <optional>

#include "base/base64.h"
#include "base/path_text.h"
#include "base/vips_runtime.h"
#include "import/photo_images.h"
#include "photo/file_stamp.h"
#include "photo/stored_photo.h"

namespace tavolux {
namespace {

constexpr int thumbnail_quality = 75;
constexpr const char* thumbnail_url_prefix = "data:image/jpeg;base64,";

std::string data_url(const vips::VImage& image) {
  VipsBlob* jpeg = image.jpegsave_buffer(
      vips::VImage::option()->set("Q", thumbnail_quality)->set("strip", true));
  std::size_t size = 0;
  // These bytes lie inside the blob, which must stay referenced until the base64 text is made.
  const auto* bytes = static_cast<const std::uint8_t*>(vips_blob_get(jpeg, &size));
  std::string url = thumbnail_url_prefix;
  append_base64({bytes, size}, url);
  vips_area_unref(VIPS_AREA(jpeg));
  return url;
}

}  // namespace

// Example in an image 640 pixels wide: left 600 and width 100 give x 0.9375 and w 0.15625. Their
// sum exceeds 1, since neither limit takes the other value into account.
FaceBox to_face_box(const DetectedFace& face, PixelSize image) {
  auto width = static_cast<float>(image.width), height = static_cast<float>(image.height);
  return {std::min(1.0f, std::max(0.0f, static_cast<float>(face.left) / width)),
          std::min(1.0f, std::max(0.0f, static_cast<float>(face.top) / height)),
          std::min(1.0f, static_cast<float>(face.width) / width),
          std::min(1.0f, static_cast<float>(face.height) / height)};
}

std::variant<PhotoMeta, std::string> load_one(FaceDetector* detector, const std::string& path,
                                              WorkingCopies* copies) {
  // Stamped before reading: a photo saved again meanwhile gets another stamp, so this copy is
  // never taken for the new picture.
  std::optional<FileStamp> stamp = copies ? stamp_of(path) : std::nullopt;
  // Without a stamp no working copy is asked for, as nothing could tell later which state of the
  // file it shows.
  auto made = make_photo_images(path, detector != nullptr, stamp.has_value());
  if (auto* error = std::get_if<std::string>(&made)) return std::move(*error);
  auto& images = std::get<PhotoImages>(made);

  PhotoMeta photo;
  photo.path = path;
  photo.name = base_name(path);
  photo.width = static_cast<std::uint32_t>(images.full_size.width);
  photo.height = static_cast<std::uint32_t>(images.full_size.height);
  photo.damaged = images.damaged;
  if (detector) {
    PixelSize detection_size{static_cast<int>(images.detection.width()),
                             static_cast<int>(images.detection.height())};
    // Borrowed from images, so detection must come before the copies are moved out below.
    const Raster* small_copy = images.small_copy ? images.small_copy->pixels.get() : nullptr;
    for (const DetectedFace& face : detector->detect(images.detection, small_copy))
      photo.faces.push_back(to_face_box(face, detection_size));
  }
  try {
    photo.thumb = data_url(images.thumbnail);
  } catch (const vips::VError& e) {
    return "encode " + path + ": " + vips_failure_text(e);
  }
  if (stamp && images.copy.pixels)
    copies->keep(path, *stamp, std::move(images.copy), std::move(images.small_copy));
  return photo;
}

std::string base_name(const std::string& path) {
  // The last component, skipping empty ones and "." as path syntax does ("a/b/" and "a/b/." name
  // b).
  std::string last;
  std::size_t start = 0;
  while (start <= path.size()) {
    // With no slash left, find gives npos and min turns it into the path's length; start then
    // passes that length and the loop ends.
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") last = part;
    start = end + 1;
  }
  bool has_name = !last.empty() && last != "..";
  return path_text(has_name ? last : path);
}

}  // namespace tavolux
