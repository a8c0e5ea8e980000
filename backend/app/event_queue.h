#pragma once

#include <webkit2/webkit2.h>

#include <mutex>
#include <set>
#include <string>

#include "commands/event_emitter.h"

namespace tavolux::gtk {

// Delivers events to the page. Events may be emitted from any thread; they are queued and handed
// to the page in one script per turn of the main loop, which keeps up with thousands a second.
class EventQueue : public EventEmitter {
 public:
  // Sends `event` to the page; an event the program does not declare is a programming error,
  // reported and dropped rather than sent to a page that does not expect it.
  void emit(const std::string& event, const Json& payload) override;

  // Before any event: the names of every event the program sends (a JSON array of strings).
  void declare(const Json& events);

  // Main thread: where queued events go from now on.
  void attach(WebKitWebView* view);

  // The script that hands `batch` (an array of {event, payload}) to the page's listeners.
  static std::string batch_script(const Json& batch);

 private:
  static gboolean drain(gpointer data);

  std::set<std::string> declared_;
  std::mutex mutex_;
  Json pending_ = Json::array();
  bool drain_scheduled_ = false;
  WebKitWebView* view_ = nullptr;
};

}  // namespace tavolux::gtk
