#pragma once

#include <functional>
#include <string>
#include <vector>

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

// Where a call's one answer goes.
using ReplySink = std::function<void(Reply)>;

// The work of a call that may answer later, once something outside the program has answered
// (the user, in a dialog). It answers `reply` exactly once.
using WindowJob = std::function<void(ReplySink reply)>;
using WindowParser = std::function<WindowJob(const Arguments&)>;

enum class CommandMode {
  // Runs on the thread that delivered the call, which waits for it: only for work that is pure
  // and instant.
  inline_call,
  // Runs on a worker of the blocking pool; the reply comes later from that thread.
  background,
  // Runs on the thread that delivered the call (in the program, the window's) and answers then
  // or later, on that thread: the window's own services.
  window,
};

enum class ReplyForm { json, bytes };

// Background commands of one queue run one at a time, in the order they were called; others run
// side by side. Returns the queue's name for a call, or "" for none.
using QueueChooser = std::function<std::string(const Arguments&)>;

struct CommandRow {
  const char* name;
  CommandMode mode;
  // Every argument the command reads, with its type as the page's contract names it.
  std::vector<ArgumentSpec> arguments = {};
  // inline_call and background rows.
  CommandParser parse = {};
  // window rows.
  WindowParser parse_for_window = {};
  // Background commands: put before the description of a worker that failed unexpectedly.
  const char* failure_prefix = "";
  ReplyForm reply = ReplyForm::json;
  // The events the command may emit while it runs.
  std::vector<const char*> events = {};
  QueueChooser queue = {};
};

}  // namespace tavolux
