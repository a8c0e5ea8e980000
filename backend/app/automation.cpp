/*
 * Holds both variants of the automation hooks and picks one at compile time by TAVOLUX_AUTOMATION.
 * With it defined, WebDriver sessions get the existing main view, the page gets a flag and
 * printing can go to a file. Without it, the same functions compile to inert versions, so callers
 * need no conditions of their own.
 */
#include "automation.h"

#include "app_config.h"

namespace tavolux::gtk {

#ifdef TAVOLUX_AUTOMATION

bool automation_build() {
  return true;
}

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) {
  // Hands out the one existing view instead of making a new one, so a session drives the real
  // window.
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

}  // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView* view,
                      WebKitUserContentManager* content) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // The view is passed on as a bare pointer, so it must still exist when a session starts.
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  g_autoptr(WebKitUserScript) flag = webkit_user_script_new(
      "window.__tavoluxAutomation = true;", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, flag);
}

std::string print_export_file() {
  const char* path = g_getenv("TAVOLUX_PRINT_EXPORT");
  return path ? path : "";
}

#else

bool automation_build() {
  return false;
}

void allow_automation(WebKitWebContext*, WebKitWebView*, WebKitUserContentManager*) {}

std::string print_export_file() {
  return {};
}

#endif

}  // namespace tavolux::gtk
