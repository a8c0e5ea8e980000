#pragma once

#include <string>
#include <variant>

#include "import/box_fit.h"
#include "import/face_detector.h"
#include "import/photo_meta.h"
#include "photo/working_copies.h"

namespace tavolux {

// Decodes one photo upright, makes its thumbnail and finds its faces (none without a detector);
// with `copies`, keeps the decoded photo there as its working copy. Errors: "open …", "read …",
// "decode …", "encode …" followed by the path exactly as given.
[[nodiscard]] std::variant<PhotoMeta, std::string> load_one(FaceDetector* detector,
                                                            const std::string& path,
                                                            WorkingCopies* copies = nullptr);

// A face found in the detection image as fractions of that image, each value clamped on its own
// (x and y to 0…1, w and h to at most 1), in 32-bit arithmetic.
FaceBox to_face_box(const DetectedFace& face, PixelSize detection_image);

// The display name of a path: its final component as UTF-8 (invalid bytes replaced by U+FFFD),
// or the whole path when it has none (empty, a root, or ending in "..").
std::string base_name(const std::string& path);

}  // namespace tavolux
