#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "commands/command.h"
#include "render/print_page.h"

namespace tavolux::gtk {

class MainWindow;

// Hands over the page drawn for printing, once; none when no page waits.
using PrintPageSource = std::function<std::optional<PrintPage>()>;

// The window's own services for the page, as rows of the command table: dialogs, printing, the
// program's version, opening links, showing a file in its folder, the desktop theme, the files the
// program was started with, and closing the window. They run on the window's thread and answer at
// once, or once the user has answered a dialog. `window` is read when a call runs: while it is null
// (no window open) the services that need one answer with an error. Printing prints the page that
// `print_page` hands over.
std::vector<CommandRow> shell_service_rows(MainWindow* const& window, PrintPageSource print_page);

// The events the window sends the page, besides those of the commands.
std::vector<const char*> window_events();

}  // namespace tavolux::gtk
