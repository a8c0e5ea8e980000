#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/task_pool.h"

namespace tavolux {

// Maps a command name to its handler and runs it inline, on the blocking pool or as a window
// service. Shared by the window and the tests, which call it the same way.
class CommandLayer {
 public:
  CommandLayer(std::vector<CommandRow> rows, CommandContext context,
               TaskPool::ThreadStarter start_thread = TaskPool::start_thread);

  // Answers `reply` exactly once: before returning for unknown names, bad arguments and inline
  // commands; later, from a pool thread, for background commands; now or later, on this thread,
  // for window services. Whatever a command throws becomes its error reply, after its failure
  // prefix.
  void call(const std::string& name, const Json& args, ReplySink reply);

  // Calls and waits for the reply, whatever the mode. For tests and tools; window services that
  // answer later must not be waited for on the thread that answers them.
  Reply call_and_wait(const std::string& name, const Json& args);

  bool knows(const std::string& name) const;
  const std::vector<CommandRow>& rows() const { return rows_; }

 private:
  const CommandRow* find(const std::string& name) const;
  void run_in_background(const CommandRow& row, CommandJob job, const std::string& queue,
                         ReplySink reply);
  void submit(std::function<void()> task, const ReplySink& refuse, const std::string& prefix);
  void run_queue(const std::string& queue, std::function<void()> first);

  std::vector<CommandRow> rows_;
  CommandContext context_;
  // Busy queues, each with the calls waiting behind the one that runs.
  std::mutex queues_mutex_;
  std::map<std::string, std::deque<std::function<void()>>> queues_;
  TaskPool pool_;
};

// The table as the page's contract sees it: every command's name, mode, reply form and
// arguments, and the events the commands emit.
Json describe_commands(const std::vector<CommandRow>& rows);

}  // namespace tavolux
