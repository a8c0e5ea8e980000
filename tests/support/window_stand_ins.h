#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "commands/event_emitter.h"

namespace tavolux::test {

// What the window gives the command layer, stood in for in tests.

// Drops every event.
struct NoEvents : EventEmitter {
  void emit(const std::string&, const Json&) override {}
};

// Keeps every event, from any thread, as the page would receive them.
class RecordingEvents : public EventEmitter {
 public:
  void emit(const std::string& event, const Json& payload) override;
  // The events so far.
  std::vector<std::pair<std::string, Json>> all() const;
  // The events since the last take.
  std::vector<std::pair<std::string, Json>> take();

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<std::string, Json>> events_;
};

// A data directory that cannot be found, for commands that must not need one.
std::string no_data_dir(std::string& error);

}  // namespace tavolux::test
