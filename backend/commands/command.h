#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/arguments.h"
#include "commands/event_emitter.h"
#include "commands/reply.h"

namespace tavolux {

// What the program's surroundings give a command: where to emit events, where its data lives.
struct CommandContext {
  EventEmitter& events;
  // The per-user application data directory, or an error text when it cannot be determined.
  std::function<std::string(std::string& error)> data_dir;
};

// The work of one call, built after its arguments were read and checked.
using CommandJob = std::function<Reply(CommandContext&)>;

// Reads and checks the arguments (throwing ArgumentError) and returns the work to do.
using CommandParser = std::function<CommandJob(const Arguments&)>;

enum class CommandMode {
  // Runs on the thread that delivered the call, which waits for it.
  inline_call,
  // Runs on a worker of the blocking pool; the reply comes later from that thread.
  background,
};

struct CommandRow {
  const char* name;
  CommandMode mode;
  CommandParser parse;
  // Background commands: put before the description of a worker that failed unexpectedly.
  const char* failure_prefix = "";
};

}  // namespace tavolux
