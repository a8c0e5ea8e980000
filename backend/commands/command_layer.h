#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/task_pool.h"

namespace tavolux {

// Maps a command name to its handler and runs it inline or on the blocking pool.
// Shared by the window and the tests, which call it the same way.
class CommandLayer {
 public:
  using ReplySink = std::function<void(Reply)>;

  CommandLayer(std::vector<CommandRow> rows, CommandContext context,
               TaskPool::ThreadStarter start_thread = TaskPool::start_thread);

  // Answers `reply` exactly once: before returning for unknown names, bad arguments and inline
  // commands; later, from a pool thread, for background commands. Whatever a command throws
  // becomes its error reply, after its failure prefix.
  void call(const std::string& name, const Json& args, ReplySink reply);

  // Calls and waits for the reply, whatever the mode. For tests and tools.
  Reply call_and_wait(const std::string& name, const Json& args);

  bool knows(const std::string& name) const;

 private:
  const CommandRow* find(const std::string& name) const;

  std::vector<CommandRow> rows_;
  CommandContext context_;
  TaskPool pool_;
};

}  // namespace tavolux
