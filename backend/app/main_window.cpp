#include "main_window.h"

#include <string>

#include "app_config.h"
#include "automation.h"
#include "dialogs.h"

namespace tavolux::gtk {
namespace {

// The desktop (task bar, window switcher) shows the page's title, which marks unsaved work.
void follow_page_title(WebKitWebView* view, GParamSpec*, gpointer window) {
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(window), title && *title ? title : kWindowTitle);
}

// Until the page draws, three layers could show something other than the editor's background:
// the X window (black until GTK first paints it, which takes a while on a busy machine), the
// window's own GTK background while the view is laid out, and the web view's (light grey). All
// three take the editor's background. Needs a realized window, before it is mapped.
void paint_dark_until_the_page_draws(GtkWidget* window, WebKitWebView* view) {
  GdkRGBA background;
  gdk_rgba_parse(&background, kWindowBackground);
  webkit_web_view_set_background_color(view, &background);
  g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
  std::string rule = std::string("window { background-color: ") + kWindowBackground + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The deprecated call is the only one that reaches the X window's own background, which the X
  // server paints the moment the window is mapped, before GTK draws anything.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(gtk_widget_get_window(window), &background);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace

MainWindow::MainWindow(AppContext& context, GtkApplication* app)
    : context_(context),
      app_(app),
      commands_(*context.commands),
      scheme_(*context.commands),
      drops_(context.events),
      launch_files_([&events = context.events](const std::vector<std::string>& paths) {
        events.emit("open-files", paths);
      }) {
  context_.window = this;
}

WebKitWebContext* MainWindow::create_web_context() {
  // Local storage (recent projects, last export folder) lives with the program's other files;
  // without a data folder it lasts as long as the window.
  std::string error;
  std::string dir = app_data_dir(error);
  g_autoptr(WebKitWebsiteDataManager) storage = nullptr;
  if (dir.empty()) {
    storage = webkit_website_data_manager_new_ephemeral();
  } else {
    g_autofree gchar* data = g_build_filename(dir.c_str(), "webview", nullptr);
    g_autofree gchar* cache = g_build_filename(g_get_user_cache_dir(), kAppId, nullptr);
    storage = webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory",
                                              cache, nullptr);
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(storage);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  scheme_.attach(context);
  return context;
}

WebKitWebView* MainWindow::create_web_view(WebKitWebContext* context,
                                           WebKitUserContentManager* content) {
  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, automation_build());
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation_build());
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The page is flat 2D whose canvases the processor draws anyway; compositing its layers with
  // OpenGL only adds work, and without a GPU (Mesa's software GL) it cost a third more processor
  // time before the editor's first frame than painting the page directly.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
      settings, "is-controlled-by-automation", automation_build() ? TRUE : FALSE, nullptr));
  return view;
}

void MainWindow::open() {
  g_autoptr(WebKitWebContext) web_context = create_web_context();
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  commands_.attach(content);
  view_ = create_web_view(web_context, content);
  allow_automation(web_context, view_, content);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_application_add_window(app_, window);
  gtk_window_set_title(window, kWindowTitle);
  gtk_window_set_default_size(window, kWindowWidth, kWindowHeight);
  GdkGeometry limits{};
  limits.min_width = kWindowMinWidth;
  limits.min_height = kWindowMinHeight;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, TRUE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_realize(window_);
  paint_dark_until_the_page_draws(window_, view_);

  context_.events.attach(view_);
  drops_.attach(view_);
  use_native_script_dialogs(view_, window);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  gdk_event_handler_set(on_event, this, nullptr);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroyed), this);
  g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(follow_page_title), window_);
  follow_system_theme();

  webkit_web_view_load_uri(view_, kPageUrl);
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  gtk_window_present(window);
}

void MainWindow::follow_system_theme() {
  theme_.start([this](const std::string& theme) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 theme == "dark" ? TRUE : FALSE, nullptr);
    context_.events.emit("system-theme-changed", theme);
  });
}

void MainWindow::open_files(const std::vector<std::string>& paths) {
  launch_files_.add(paths);
  if (window_) gtk_window_present(GTK_WINDOW(window_));
}

void MainWindow::destroy() {
  if (window_) gtk_widget_destroy(window_);
}

void MainWindow::on_destroyed(GtkWidget*, gpointer data) {
  // The application ends with its last window.
  static_cast<MainWindow*>(data)->window_ = nullptr;
}

void MainWindow::answer_close_request(bool close) {
  if (close_.on_answer(close)) destroy();
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  switch (self->close_.on_request(ClosePolicy::Clock::now(), self->page_dialogs_open_ > 0)) {
    case ClosePolicy::Action::close:
      return FALSE;
    case ClosePolicy::Action::ask_page:
      self->context_.events.emit("close-requested", nullptr);
      return TRUE;
    case ClosePolicy::Action::wait:
      return TRUE;
  }
  return FALSE;
}

void MainWindow::on_event(GdkEvent* event, gpointer data) {
  // GTK drops a request to close a window while a modal dialog holds the grab. The page's own
  // questions are such dialogs, the recovery question at start among them, and the user must
  // still be able to close the window then: the request goes to the close policy as any other.
  GtkWidget* window = static_cast<MainWindow*>(data)->window_;
  if (window && event->type == GDK_DELETE && event->any.window == gtk_widget_get_window(window)) {
    GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(GTK_WINDOW(window)));
    if (grab && gtk_widget_get_toplevel(grab) != window) {
      if (!gtk_widget_event(window, event)) gtk_widget_destroy(window);
      return;
    }
  }
  gtk_main_do_event(event);
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
  // The window shows the program's own page only; links meant for a browser go to the desktop.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string own = std::string(kScheme) + ":";
  if (g_str_has_prefix(uri, own.c_str()) || g_str_equal(uri, "about:blank")) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A page that is replaced takes its close guard with it.
  if (event == WEBKIT_LOAD_STARTED) static_cast<MainWindow*>(data)->close_.reset();
}

}  // namespace tavolux::gtk
