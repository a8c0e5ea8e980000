#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "commands/command.h"
#include "render/print_page.h"

namespace tavolux::gtk {

// Prints `page`, the one the last print composition kept, through the system's print dialog over
// `parent` (with its Poster tab), or in the test build straight into the PDF it names. The
// dialog's choices are remembered once applied. Answers {"sheets": n} once the sheets went to
// the print system, null when the dialog was cancelled, or the print system's error; `closed`
// runs when the dialog has gone.
void print_composed_page(GtkWindow* parent, const std::string& title, std::optional<PrintPage> page,
                         std::function<void()> closed, ReplySink reply);

}  // namespace tavolux::gtk
