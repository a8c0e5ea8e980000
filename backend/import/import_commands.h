#pragma once

#include "commands/command.h"
#include "import/load_images.h"

namespace tavolux {

// The row of `load_images`: decodes photos, makes thumbnails and finds faces in the background,
// each loading thread with a detector from `make_detector` (the compiled-in model by default),
// keeping the photos' working copies for the pages drawn later.
CommandRow load_images_command(DetectorMaker make_detector = {});

}  // namespace tavolux
