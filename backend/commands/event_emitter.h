#pragma once

#include <string>

#include "commands/reply.h"

namespace tavolux {

// Delivers named events to the page. Called from any thread; implementations must be thread-safe.
class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual void emit(const std::string& event, const Json& payload) = 0;
};

}  // namespace tavolux
