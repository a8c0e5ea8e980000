/*
 * Records events under one lock that emit, all and take share, and supplies a data directory
 * lookup that fails.
 */
#include "window_stand_ins.h"

namespace tavolux::test {

void RecordingEvents::emit(const std::string& event, const Json& payload) {
  std::lock_guard guard(lock_);
  events_.emplace_back(event, payload);
}

std::vector<std::pair<std::string, Json>> RecordingEvents::all() const {
  std::lock_guard guard(lock_);
  return events_;
}

std::vector<std::pair<std::string, Json>> RecordingEvents::take() {
  std::lock_guard guard(lock_);
  // Swapping the list out while the lock is held means no event is lost or taken twice.
  return std::exchange(events_, {});
}

std::string no_data_dir(std::string& error) {
  error = "no data directory in tests";
  return {};
}

}  // namespace tavolux::test
