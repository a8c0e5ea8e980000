#pragma once

#include "commands/command.h"

namespace tavolux {

// `preview_collage`: draws the page and answers with the bytes of a PNG.
CommandRow preview_collage_row();

// `export_collage`: draws the page, writes it to a file and answers with the messages of the
// cells that could not be drawn.
CommandRow export_collage_row();

}  // namespace tavolux
