#pragma once

#include <gtk/gtk.h>

#include <string>

#include "glib_ref.h"

namespace tavolux::gtk {

// Decodes the compiled-in PNG icon into 8-bit RGBA at 512 x 512. Returns null and sets `error`
// ("decode application icon: " + the decoder's message) when it cannot.
GObjectRef<GdkPixbuf> decode_app_icon(GBytes* png, std::string& error);

// Start-up step: gives `window` (when there is one) the application icon. Returns an error text,
// empty on success.
[[nodiscard]] std::string set_window_icon(GtkWindow* window, GBytes* png);

}  // namespace tavolux::gtk
