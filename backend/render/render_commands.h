#pragma once

#include "commands/command.h"

namespace tavolux {

// `preview_collage`: draws the page and answers with the bytes of a PNG. Renders run one at a
// time; a preview still waiting when a newer one is asked for answers "preview task: replaced by
// a newer preview".
CommandRow preview_collage_row();

// `export_collage`: draws the page (after any render under way), writes it to a file and answers
// with the messages of the cells that could not be drawn.
CommandRow export_collage_row();

// `compose_print_page`: draws the page at the print resolution (after any render under way) and
// keeps it for the window's print operation, announcing progress as the export does. Answers the
// messages of the cells that could not be drawn, or null when `cancel_print_page` came first.
CommandRow compose_print_page_row();

// `cancel_print_page`: stops the page being drawn for printing, or the one asked for next.
CommandRow cancel_print_page_row();

}  // namespace tavolux
