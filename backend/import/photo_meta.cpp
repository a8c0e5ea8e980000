#include "import/photo_meta.h"

#include <charconv>
#include <cmath>

namespace tavolux {
namespace {

// A 32-bit float as the shortest decimal that reads back to it (null when not finite): the JSON
// writer prints doubles, and the float's exact double value would show spurious digits.
Json f32(float value) {
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double shortest = 0;
  std::from_chars(text, end, shortest);
  return shortest;
}

}  // namespace

Json to_json(const PhotoMeta& photo) {
  Json faces = Json::array();
  for (const FaceBox& face : photo.faces) {
    faces.push_back(
        {{"x", f32(face.x)}, {"y", f32(face.y)}, {"w", f32(face.w)}, {"h", f32(face.h)}});
  }
  Json json = {{"path", photo.path},     {"name", photo.name},   {"width", photo.width},
               {"height", photo.height}, {"thumb", photo.thumb}, {"faces", std::move(faces)}};
  // Present only for a damaged photo, so that healthy records stay as they were.
  if (photo.damaged) json["damaged"] = true;
  return json;
}

}  // namespace tavolux
