/*
 * Decodes a PNG held in memory into a pixbuf with an alpha channel and sets it as a window's icon,
 * refusing images of another size or sample depth.
 */
#include "app_icon.h"

namespace tavolux::gtk {

namespace {
constexpr int kIconSize = 512;
}

// The caller owns the returned pixbuf and must release it; null means that `error` is set.
GdkPixbuf* decode_app_icon(GBytes* png, std::string& error) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(png);
  GError* failure = nullptr;
  GdkPixbuf* decoded = gdk_pixbuf_new_from_stream(stream, nullptr, &failure);
  g_object_unref(stream);
  if (!decoded) {
    error = std::string("decode application icon: ") + failure->message;
    g_error_free(failure);
    return nullptr;
  }
  if (gdk_pixbuf_get_bits_per_sample(decoded) != 8 || gdk_pixbuf_get_width(decoded) != kIconSize ||
      gdk_pixbuf_get_height(decoded) != kIconSize) {
    error = "decode application icon: expected 8-bit samples at 512 × 512 pixels";
    g_object_unref(decoded);
    return nullptr;
  }
  // This makes a new pixbuf, so `decoded` is released separately. FALSE means that no colour is
  // turned transparent.
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0);
  g_object_unref(decoded);
  return rgba;
}

std::string set_window_icon(GtkWindow* window, GBytes* png) {
  if (!window) return {};
  std::string error;
  GdkPixbuf* icon = decode_app_icon(png, error);
  if (!icon) return error;
  gtk_window_set_icon(window, icon);
  // The window holds its own reference.
  g_object_unref(icon);
  return {};
}

}  // namespace tavolux::gtk
