#pragma once

#include <webkit2/webkit2.h>

#include "app_context.h"
#include "asset_scheme.h"
#include "close_policy.h"
#include "command_channel.h"
#include "drop_target.h"
#include "launch_files.h"
#include "system_theme.h"

namespace tavolux::gtk {

// The window "main" with the page, and the shell services around it. Lives until the process
// ends; the window belongs to `app`, so destroying it ends the application.
class MainWindow {
 public:
  MainWindow(AppContext& context, GtkApplication* app);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and the web view and starts loading the page.
  void open();

  GtkWindow* window() const { return GTK_WINDOW(window_); }
  const std::string& system_theme() const { return theme_.current(); }

  // Services for the page (shell_services.h).
  void destroy();
  void set_close_guard(bool enabled) { close_.set_guarded(enabled); }
  void answer_close_request(bool close);
  void page_dialog_opened() { ++page_dialogs_open_; }
  void page_dialog_closed() { --page_dialogs_open_; }
  std::vector<std::string> take_launch_files() { return launch_files_.take(); }

  // A request to open `paths` (from this start or a later one); the window comes to the front.
  void open_files(const std::vector<std::string>& paths);

 private:
  // A new reference, which the caller releases once the view holds its own.
  WebKitWebContext* create_web_context();
  // A floating widget, owned by the window once added to it.
  WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content);
  void follow_system_theme();

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static void on_event(GdkEvent* event, gpointer data);
  static void on_destroyed(GtkWidget*, gpointer data);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer data);

  AppContext& context_;
  GtkApplication* app_;
  CommandChannel commands_;
  AssetScheme scheme_;
  DropTarget drops_;
  ClosePolicy close_;
  SystemTheme theme_;
  LaunchFiles launch_files_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  int page_dialogs_open_ = 0;
};

}  // namespace tavolux::gtk
