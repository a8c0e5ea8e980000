#pragma once

#include <glib.h>

#include <memory>
#include <string>

#include "commands/command_layer.h"
#include "event_queue.h"

namespace tavolux::gtk {

// Everything the window needs that does not depend on the display: the compiled-in icon, the
// event queue and the command layer with every command registered.
struct AppContext {
  AppContext();
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  EventQueue events;
  std::unique_ptr<CommandLayer> commands;
  GBytes* icon_png = nullptr;
};

// The per-user folder where the program keeps its files, or an error text in `error`.
std::string app_data_dir(std::string& error);

// Builds the context on a thread of its own with an 8 MiB stack while the caller waits. Stops
// the program when that thread cannot be made, or, with status 101, when building fails.
std::unique_ptr<AppContext> build_app_context();

}  // namespace tavolux::gtk
