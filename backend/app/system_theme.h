#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "glib_ref.h"

namespace tavolux::gtk {

// Follows the desktop's light or dark preference through the desktop portal's settings. Asks
// asynchronously, so a desktop without a portal costs nothing; until an answer comes the theme
// is "light".
class SystemTheme {
 public:
  using Listener = std::function<void(const std::string& theme)>;

  ~SystemTheme();

  // Starts asking; `changed` runs on the main thread whenever the preference becomes known or
  // changes, with "light" or "dark".
  void start(Listener changed);
  const std::string& current() const { return theme_; }

  // The theme for a value of the portal's org.freedesktop.appearance color-scheme setting
  // (1 prefers dark, 2 prefers light, 0 states no preference), unwrapping nested variants.
  static std::string theme_for(GVariant* value);

 private:
  static void on_bus(GObject*, GAsyncResult* result, gpointer data);
  static void on_read(GObject* bus, GAsyncResult* result, gpointer data);
  static void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters, gpointer data);
  void read(const char* method);
  void set(const std::string& theme);

  Listener changed_;
  std::string theme_ = "light";
  GObjectRef<GDBusConnection> bus_;
  GObjectRef<GCancellable> cancellable_{g_cancellable_new()};
  guint subscription_ = 0;
  bool tried_old_method_ = false;
};

}  // namespace tavolux::gtk
