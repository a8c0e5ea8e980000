/*
 * Turns GTK's drag signals into page events for files dragged in from other programs. The first
 * motion asks the source for its URI list; the answer reaches on_data later and announces the
 * drag, and motions after that report it as still going on. A drop asks for the list again, and
 * the answer carries the paths to the page and ends the drag. A leave waits on a timer that a new
 * motion or a drop cancels. The handlers share three flags, cleared together by the drop's answer
 * or the reported leave.
 */
#include "drop_target.h"

namespace tavolux::gtk {

namespace {

// GTK reports a leave just before every drop; waiting this long tells the two apart.
constexpr guint kLeaveDelayMs = 100;

GdkAtom uri_list() {
  return gdk_atom_intern_static_string("text/uri-list");
}

// A drag from another program that carries file names.
bool is_file_drag(GdkDragContext* context) {
  // GTK knows the source widget only for a drag that began in this program.
  if (gtk_drag_get_source_widget(context)) return false;
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list()) return true;
  }
  return false;
}

Json paths_json(const std::vector<std::string>& paths) {
  Json out = Json::array();
  for (const auto& path : paths) out.push_back(path);
  return out;
}

}  // namespace

std::vector<std::string> DropTarget::paths_from_uris(const char* const* uris) {
  std::vector<std::string> paths;
  for (; uris && *uris; ++uris) {
    g_autofree gchar* path = g_filename_from_uri(*uris, nullptr, nullptr);
    if (path) paths.emplace_back(path);
  }
  return paths;
}

void DropTarget::attach(WebKitWebView* view) {
  // The signals keep a bare pointer to this object, so it must outlive their connections.
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), this);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), this);
}

void DropTarget::request_paths(GtkWidget* widget, GdkDragContext* context, guint time) {
  requested_ = true;
  gtk_drag_get_data(widget, context, uri_list(), time);
}

void DropTarget::cancel_leave() {
  // Zero stands for no timer; GLib complains about removing a source that does not exist.
  if (leave_timer_) g_source_remove(leave_timer_);
  leave_timer_ = 0;
}

gboolean DropTarget::on_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                               gpointer data) {
  if (!is_file_drag(context)) return FALSE;
  auto* self = static_cast<DropTarget*>(data);
  self->cancel_leave();
  // Motions that come before the answer neither ask again nor emit, so drag-over never precedes
  // drag-enter.
  if (!self->requested_) {
    self->request_paths(widget, context, time);
  } else if (self->entered_) {
    self->events_.emit("drag-over", nullptr);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean DropTarget::on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                             gpointer data) {
  if (!is_file_drag(context)) return FALSE;
  auto* self = static_cast<DropTarget*>(data);
  self->cancel_leave();
  // Tells on_data to treat the next answer as the drop, even one still on its way from a motion's
  // request.
  self->dropping_ = true;
  self->request_paths(widget, context, time);
  return TRUE;
}

void DropTarget::on_data(GtkWidget* widget, GdkDragContext* context, gint, gint,
                         GtkSelectionData* selection, guint, guint time, gpointer data) {
  if (!is_file_drag(context)) return;
  auto* self = static_cast<DropTarget*>(data);
  // The page already has this drag's drop; the answer to an earlier request comes too late.
  if (context == self->dropped_) {
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    return;
  }
  g_auto(GStrv) uris = gtk_selection_data_get_uris(selection);
  Json paths = paths_json(paths_from_uris(uris));
  if (self->dropping_) {
    self->events_.emit("drag-drop", Json{{"paths", paths}});
    // FALSE: the source must not delete its files, as it would after a move.
    gtk_drag_finish(context, TRUE, FALSE, time);
    self->dropped_ = context;
    self->requested_ = self->entered_ = self->dropping_ = false;
  } else if (!self->entered_) {
    self->entered_ = true;
    self->events_.emit("drag-enter", Json{{"paths", paths}});
  }
  // The web view would otherwise open the dropped file in place of the page.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
}

void DropTarget::on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  if (!is_file_drag(context)) return;
  auto* self = static_cast<DropTarget*>(data);
  self->cancel_leave();
  self->leave_timer_ = g_timeout_add(kLeaveDelayMs, &DropTarget::report_leave, self);
  g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean DropTarget::report_leave(gpointer data) {
  auto* self = static_cast<DropTarget*>(data);
  // This source ends on return, so its id must not be left for cancel_leave to remove.
  self->leave_timer_ = 0;
  if (self->entered_) self->events_.emit("drag-leave", nullptr);
  self->requested_ = self->entered_ = self->dropping_ = false;
  return G_SOURCE_REMOVE;
}

}  // namespace tavolux::gtk
