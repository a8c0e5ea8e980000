#pragma once

#include "shell/command.h"

namespace tavolux {

// The row of `load_images`: decodes photos, makes thumbnails and finds faces in the background.
CommandRow load_images_command();

}  // namespace tavolux
