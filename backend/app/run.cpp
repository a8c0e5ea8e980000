#include "run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app_config.h"
#include "app_context.h"
#include "app_icon.h"
#include "app_version.h"
#include "automation.h"
#include "fatal.h"
#include "main_window.h"

namespace tavolux::gtk {

namespace {

// The running program; exists only in the first start, a later start hands its files to it.
struct Program {
  std::unique_ptr<AppContext> context;
  std::unique_ptr<MainWindow> window;
};

gboolean run_startup_hook(gpointer data) {
  auto* program = static_cast<Program*>(data);
  std::string error = set_window_icon(program->window->window(), program->context->icon_png.get());
  if (!error.empty()) fatal("start-up failed: " + error);
  return G_SOURCE_REMOVE;
}

void on_startup(GApplication* app, gpointer data) {
  auto* program = static_cast<Program*>(data);
  program->context = build_app_context();
  program->window = std::make_unique<MainWindow>(*program->context, GTK_APPLICATION(app));
  program->window->open();
  g_idle_add_full(G_PRIORITY_HIGH, run_startup_hook, program, nullptr);
}

// Runs before the program registers on the session bus or opens a window: `--version` answers
// without a display, and a missing display ends with the program's own message.
gint on_local_options(GApplication*, GVariantDict* options, gpointer) {
  if (g_variant_dict_contains(options, "version")) {
    std::printf("%s %s\n", kProductName, kVersion);
    return EXIT_SUCCESS;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    fatal("error while running the application: cannot open the display");
  }
  return -1;  // go on starting
}

void on_activate(GApplication*, gpointer data) {
  gtk_window_present(static_cast<Program*>(data)->window->window());
}

void on_open(GApplication*, GFile** files, gint count, gchar*, gpointer data) {
  static_cast<Program*>(data)->window->open_files(local_paths(files, count));
}

}  // namespace

int run(int argc, char** argv) {
  g_set_prgname(kAppId);
  g_set_application_name(kProductName);
  // The test build runs several sessions side by side; the shipped program runs once per user
  // session, and a later start hands its files to the running window.
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN |
                                              (automation_build() ? G_APPLICATION_NON_UNIQUE : 0));
  GtkApplication* app = gtk_application_new(kAppId, flags);
  g_application_add_main_option(G_APPLICATION(app), "version", 0, G_OPTION_FLAG_NONE,
                                G_OPTION_ARG_NONE, "Print the program's version and end", nullptr);
  Program program;
  g_signal_connect(app, "handle-local-options", G_CALLBACK(on_local_options), nullptr);
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), &program);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &program);
  g_signal_connect(app, "open", G_CALLBACK(on_open), &program);
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  // Background commands still running are abandoned with the process, never awaited.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace tavolux::gtk
