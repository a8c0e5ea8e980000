#pragma once

#include "import/load_images.h"
#include "shell/command.h"

namespace tavolux {

// The row of `load_images`: decodes photos, makes thumbnails and finds faces in the background,
// each loading thread with a detector from `make_detector` (the compiled-in model by default).
CommandRow load_images_command(DetectorMaker make_detector = {});

}  // namespace tavolux
