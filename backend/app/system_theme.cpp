/*
 * Keeps a "light" or "dark" theme in step with the desktop's setting over the session bus.
 * Starting obtains the bus, then subscribes to changes and asks for the present value. The reply
 * and later signals go through the same conversion and end in one setter, which stores the theme
 * and calls the listener. The callbacks carry a raw pointer to the object.
 */
#include "system_theme.h"

namespace tavolux::gtk {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
// The portal answers in milliseconds or not at all; never wait the default 25 s.
constexpr int kTimeoutMs = 2000;

}  // namespace

// A cancelled call still runs its callback later, when this object is gone, so callbacks must
// check their result before they use `data`.
SystemTheme::~SystemTheme() {
  g_cancellable_cancel(cancellable_.get());
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

// Unwraps one variant per call: a ReadOne reply arrives here as a variant around the number, a
// Read reply as two, a signal's value as the bare number. Types other than uint32 give "light".
std::string SystemTheme::theme_for(GVariant* value) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    g_autoptr(GVariant) inner = g_variant_get_variant(value);
    return theme_for(inner);
  }
  bool dark =
      g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(value) == 1;
  return dark ? "dark" : "light";
}

void SystemTheme::start(Listener changed) {
  changed_ = std::move(changed);
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), &SystemTheme::on_bus, this);
}

void SystemTheme::set(const std::string& theme) {
  theme_ = theme;
  if (changed_) changed_(theme_);
}

void SystemTheme::on_bus(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (!bus) return;  // no session bus (or cancelled): keep the default
  auto* self = static_cast<SystemTheme*>(data);
  self->bus_.reset(bus);
  // Subscribing before reading leaves no gap in which a change could go unnoticed. The namespace
  // filters on the signal's first argument.
  self->subscription_ = g_dbus_connection_signal_subscribe(
      bus, kPortal, kSettings, "SettingChanged", kPortalPath, kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
      &SystemTheme::on_setting_changed, self, nullptr);
  self->read("ReadOne");
}

void SystemTheme::read(const char* method) {
  g_dbus_connection_call(bus_.get(), kPortal, kPortalPath, kSettings, method,
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kTimeoutMs, cancellable_.get(),
                         &SystemTheme::on_read, this);
}

void SystemTheme::on_read(GObject* bus, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) {
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    bool unknown_method = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    auto* self = static_cast<SystemTheme*>(data);
    // Portals before version 2 only have Read, which wraps the value once more.
    if (!cancelled && unknown_method && !self->tried_old_method_) {
      // Set before the retry, so a portal that knows neither method is not asked again.
      self->tried_old_method_ = true;
      self->read("Read");
    }
    return;
  }
  g_autoptr(GVariant) value = g_variant_get_child_value(reply, 0);
  static_cast<SystemTheme*>(data)->set(theme_for(value));
}

void SystemTheme::on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar*, GVariant* parameters, gpointer data) {
  const gchar* setting_namespace = nullptr;
  const gchar* key = nullptr;
  g_autoptr(GVariant) value = nullptr;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  g_variant_get(parameters, "(&s&sv)", &setting_namespace, &key, &value);
  // The subscription filters by namespace only, so other keys of it arrive here too.
  if (g_str_equal(setting_namespace, kNamespace) && g_str_equal(key, kKey)) {
    static_cast<SystemTheme*>(data)->set(theme_for(value));
  }
}

}  // namespace tavolux::gtk
