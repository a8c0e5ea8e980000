#pragma once

#include <vector>

#include "commands/command.h"

namespace tavolux::gtk {

class MainWindow;

// The window's own services for the page, as rows of the command table: dialogs, printing, the
// program's version, opening links, showing a file in its folder, the desktop theme, the files the
// program was started with, and closing the window. They run on the window's thread and answer at
// once, or once the user has answered a dialog. `window` is read when a call runs: while it is null
// (no window open) the services that need one answer with an error.
std::vector<CommandRow> shell_service_rows(MainWindow* const& window);

// The events the window sends the page, besides those of the commands.
std::vector<const char*> window_events();

}  // namespace tavolux::gtk
