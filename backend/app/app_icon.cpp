/*
 * Turns the compiled-in PNG into a window icon, accepting only a complete 512 by 512 picture with
 * 8-bit samples. Failures come back as text rather than exceptions, and set_window_icon passes
 * that text on unchanged.
 */
#include "app_icon.h"

#include <cstring>

namespace tavolux::gtk {

namespace {

constexpr int kIconSize = 512;

// gdk-pixbuf turns a PNG cut short into a partly blank picture without complaint; a whole PNG
// ends with the IEND chunk.
bool ends_with_iend(GBytes* png) {
  static const guint8 kIend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  gsize size = 0;
  const auto* data = static_cast<const guint8*>(g_bytes_get_data(png, &size));
  // The size test comes first, since with fewer than 12 bytes the subtraction would point before
  // the data.
  return size >= sizeof kIend && std::memcmp(data + size - sizeof kIend, kIend, sizeof kIend) == 0;
}

}  // namespace

GObjectRef<GdkPixbuf> decode_app_icon(GBytes* png, std::string& error) {
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(png);
  g_autoptr(GError) failure = nullptr;
  g_autoptr(GdkPixbuf) decoded = gdk_pixbuf_new_from_stream(stream, nullptr, &failure);
  if (!decoded) {
    error = std::string("decode application icon: ") + failure->message;
    return nullptr;
  }
  if (!ends_with_iend(png)) {
    error = "decode application icon: the PNG data ends early";
    return nullptr;
  }
  if (gdk_pixbuf_get_bits_per_sample(decoded) != 8 || gdk_pixbuf_get_width(decoded) != kIconSize ||
      gdk_pixbuf_get_height(decoded) != kIconSize) {
    error = "decode application icon: expected 8-bit samples at 512 × 512 pixels";
    return nullptr;
  }
  // FALSE means that no colour is made transparent. The result is a new pixbuf even when the
  // picture already had alpha, so it outlives the decoded one released here.
  return GObjectRef<GdkPixbuf>{gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0)};
}

std::string set_window_icon(GtkWindow* window, GBytes* png) {
  // Having no window counts as success, and the icon is then not decoded or checked.
  if (!window) return {};
  std::string error;
  GObjectRef<GdkPixbuf> icon = decode_app_icon(png, error);
  if (!icon) return error;
  gtk_window_set_icon(window, icon.get());
  return {};
}

}  // namespace tavolux::gtk
