#include "event_queue.h"

namespace tavolux::gtk {

void EventQueue::declare(const Json& events) {
  for (const Json& name : events) declared_.insert(name.get<std::string>());
}

void EventQueue::emit(const std::string& event, const Json& payload) {
  if (!declared_.contains(event)) {
    g_critical("event %s is not declared in the program's table", event.c_str());
    return;
  }
  std::lock_guard lock(mutex_);
  pending_.push_back(Json{{"event", event}, {"payload", payload}});
  if (!drain_scheduled_) {
    drain_scheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &EventQueue::drain, this, nullptr);
  }
}

void EventQueue::attach(WebKitWebView* view) {
  view_ = view;
}

std::string EventQueue::batch_script(const Json& batch) {
  // ASCII-only JSON is a valid script literal whatever the text holds; bytes that are not UTF-8
  // (file names can have them) are replaced rather than dropping the batch.
  return "window.__tavoluxReceive && window.__tavoluxReceive(" +
         batch.dump(-1, ' ', true, Json::error_handler_t::replace) + ");";
}

gboolean EventQueue::drain(gpointer data) {
  auto* self = static_cast<EventQueue*>(data);
  Json batch = Json::array();
  {
    std::lock_guard lock(self->mutex_);
    batch.swap(self->pending_);
    self->drain_scheduled_ = false;
  }
  if (self->view_ && !batch.empty()) {
    webkit_web_view_evaluate_javascript(self->view_, batch_script(batch).c_str(), -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace tavolux::gtk
