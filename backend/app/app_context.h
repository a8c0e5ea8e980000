#pragma once

#include <glib.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/command_layer.h"
#include "event_queue.h"
#include "glib_ref.h"

namespace tavolux::gtk {

class MainWindow;

// Everything the window needs that does not depend on the display: the compiled-in icon, the
// event queue and the command layer with every command registered, the window's services among
// them.
struct AppContext {
  AppContext();
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  EventQueue events;
  std::unique_ptr<CommandLayer> commands;
  GBytesRef icon_png;
  // The open window, which its services act on; set by the window itself.
  MainWindow* window = nullptr;
};

// Every command of the program: the backend's and the window's services on `window`.
std::vector<CommandRow> program_commands(MainWindow* const& window);

// The program's table as the page's contract sees it: the commands, every event the program
// sends, and the rules the page applies too (image extensions, output limits).
Json program_contract(const std::vector<CommandRow>& rows);

// The per-user folder where the program keeps its files, or an error text in `error`.
[[nodiscard]] std::string app_data_dir(std::string& error);

// Builds the context on a thread of its own with an 8 MiB stack while the caller waits. Stops
// the program when that thread cannot be made, or, with status 101, when building fails.
std::unique_ptr<AppContext> build_app_context();

}  // namespace tavolux::gtk
