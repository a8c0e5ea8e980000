#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "event_queue.h"

namespace tavolux::gtk {

// Files and folders dragged from other programs onto the web view, delivered to the page as the
// events drag-enter {paths}, drag-over, drag-drop {paths} and drag-leave. Drags that start inside
// the page are left to the web view.
class DropTarget {
 public:
  explicit DropTarget(EventQueue& events) : events_(events) {}

  void attach(WebKitWebView* view);

  // Local paths of the file: URIs in `uris`, in order; other URIs are skipped.
  static std::vector<std::string> paths_from_uris(const char* const* uris);

 private:
  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer);
  static void on_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info,
                      guint time, gpointer);
  static void on_leave(GtkWidget*, GdkDragContext*, guint time, gpointer);
  static gboolean report_leave(gpointer data);

  void request_paths(GtkWidget* widget, GdkDragContext* context, guint time);
  void cancel_leave();

  EventQueue& events_;
  bool requested_ = false;  // the paths of the current drag were asked for
  bool entered_ = false;    // the page was told about the current drag
  bool dropping_ = false;
  const GdkDragContext* dropped_ = nullptr;  // identity only, never dereferenced
  guint leave_timer_ = 0;
};

}  // namespace tavolux::gtk
