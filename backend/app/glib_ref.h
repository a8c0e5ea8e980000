#pragma once

#include <glib-object.h>

#include <memory>

namespace tavolux::gtk {

// Owning pointers for GLib references that outlive a scope: members and returned values. A
// reference that lives only within a function is held by g_autoptr or g_autofree instead.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesRef = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace tavolux::gtk
