#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "commands/event_emitter.h"
#include "import/face_detector.h"
#include "import/photo_meta.h"
#include "photo/working_copies.h"

namespace tavolux {

// The result of one import: the photos that loaded and one message per file that did not, both
// in the order of the paths given.
struct LoadOutcome {
  std::vector<PhotoMeta> loaded;
  std::vector<std::string> errors;
};

Json to_json(const LoadOutcome& outcome);

using DetectorMaker = std::function<std::variant<FaceDetector, std::string>()>;

// Loads every path on one thread per processor (never more than paths), each thread with a
// detector of its own from `make_detector` (or none when that fails), and emits
// "import-progress" after each file; with `copies`, keeps each photo's working copy there.
// Throws when a thread cannot be started or fails unexpectedly; a file that cannot be loaded is
// an entry of `errors` instead.
LoadOutcome load_images(const std::vector<std::string>& paths, EventEmitter& events,
                        const DetectorMaker& make_detector, WorkingCopies* copies = nullptr);

}  // namespace tavolux
