#include "run.h"

#include <unistd.h>

#include <cstdio>

#include "app_config.h"
#include "app_context.h"
#include "app_icon.h"
#include "fatal.h"
#include "main_window.h"

namespace tavolux::gtk {

namespace {

struct StartupHook {
  MainWindow* window;
  GBytes* icon;
};

gboolean run_startup_hook(gpointer data) {
  auto* hook = static_cast<StartupHook*>(data);
  std::string error = set_window_icon(hook->window->window(), hook->icon);
  if (!error.empty()) fatal("start-up failed: " + error);
  return G_SOURCE_REMOVE;
}

}  // namespace

int run() {
  std::unique_ptr<AppContext> context = build_app_context();
  g_set_prgname(kAppId);
  g_set_application_name(kProductName);
  // No arguments are handed to GTK: the program reads none.
  if (!gtk_init_check(nullptr, nullptr)) {
    fatal("error while running the application: cannot open the display");
  }
  MainWindow window(*context);
  window.open();
  StartupHook hook{&window, context->icon_png};
  g_idle_add_full(G_PRIORITY_HIGH, run_startup_hook, &hook, nullptr);
  gtk_main();
  // Background commands still running are abandoned with the process, never awaited.
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace tavolux::gtk
