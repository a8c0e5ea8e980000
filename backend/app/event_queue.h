#pragma once

#include <webkit2/webkit2.h>

#include <mutex>
#include <string>

#include "commands/event_emitter.h"

namespace tavolux::gtk {

// Delivers events to the page. Events may be emitted from any thread; they are queued and handed
// to the page in one script per turn of the main loop, which keeps up with thousands a second.
class EventQueue : public EventEmitter {
 public:
  void emit(const std::string& event, const Json& payload) override;

  // Main thread: where queued events go from now on.
  void attach(WebKitWebView* view);

  // The script that hands `batch` (an array of {event, payload}) to the page's listeners.
  static std::string batch_script(const Json& batch);

 private:
  static gboolean drain(gpointer data);

  std::mutex mutex_;
  Json pending_ = Json::array();
  bool drain_scheduled_ = false;
  WebKitWebView* view_ = nullptr;
};

}  // namespace tavolux::gtk
