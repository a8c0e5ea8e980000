/*
 * Finds the row for a called name, lets it check the arguments, and runs the resulting job as the
 * row's mode asks, handing the outcome to the caller's reply sink. Exceptions from parsing and
 * from the job become error replies. Background jobs go to a thread pool, directly or through a
 * named queue that one pool task drains in order. Calling and pool threads share the map of
 * queues, under its mutex.
 */
#include "commands/command_layer.h"

#include <future>
#include <set>

namespace tavolux {

namespace {

// Runs `work`, turning anything it throws into an error reply.
template <typename Work>
Reply failure_as_reply(const std::string& prefix, Work&& work) {
  try {
    return work();
  } catch (const std::exception& e) {
    return Reply::error(prefix + e.what());
  } catch (...) {
    return Reply::error(prefix + "unknown failure");
  }
}

// A reply of another form than the row declares is a programming error, answered as one.
Reply in_declared_form(const CommandRow& row, Reply reply) {
  // Errors pass in either form; a JSON value from a bytes row does not.
  if (reply.is_error() || reply.is_bytes() == (row.reply == ReplyForm::bytes)) return reply;
  return Reply::error(std::string("command ") + row.name + " answered in another form than its " +
                      "row declares");
}

const char* mode_name(CommandMode mode) {
  switch (mode) {
    case CommandMode::inline_call:
      return "inline";
    case CommandMode::background:
      return "background";
    case CommandMode::window:
      return "window";
  }
  return "";
}

}  // namespace

CommandLayer::CommandLayer(std::vector<CommandRow> rows, CommandContext context,
                           TaskPool::ThreadStarter start_thread)
    : rows_(std::move(rows)), context_(std::move(context)), pool_(64, std::move(start_thread)) {}

// The pointer leads into rows_, and window sinks and background tasks refer to the row after the
// call returns, so rows_ must stay unchanged once calls begin.
const CommandRow* CommandLayer::find(const std::string& name) const {
  for (const auto& row : rows_) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

bool CommandLayer::knows(const std::string& name) const {
  return find(name) != nullptr;
}

void CommandLayer::call(const std::string& name, const Json& args, ReplySink reply) {
  const CommandRow* row = find(name);
  if (!row) {
    reply(Reply::error("command " + name + " not found"));
    return;
  }
  std::string prefix = row->failure_prefix;
  CommandJob job;
  WindowJob window_job;
  std::string queue;
  // A null value only means that parsing passed. An ArgumentError is answered with its bare text;
  // other exceptions, such as the logic_error for an undeclared key, get the row's prefix.
  Reply refused = failure_as_reply(prefix, [&] {
    try {
      // Gone once parsing ends, while a background job may run after the call has returned, so a
      // job must own what it reads.
      Arguments arguments(name, args, &row->arguments);
      if (row->mode == CommandMode::window) {
        window_job = row->parse_for_window(arguments);
      } else {
        job = row->parse(arguments);
      }
      if (row->queue) queue = row->queue(arguments);
    } catch (const ArgumentError& e) {
      return Reply::error(e.what());
    }
    return Reply::value(nullptr);
  });
  if (refused.is_error()) {
    reply(std::move(refused));
    return;
  }
  switch (row->mode) {
    case CommandMode::inline_call:
      reply(in_declared_form(*row, failure_as_reply(prefix, [&] { return job(context_); })));
      return;
    case CommandMode::window: {
      // A service that throws before it has answered is answered with the failure.
      auto answered = std::make_shared<bool>(false);
      // Copies of this sink share the flag, so an answer through any copy counts.
      ReplySink once = [row, answered, reply](Reply r) {
        *answered = true;
        reply(in_declared_form(*row, std::move(r)));
      };
      Reply failed = failure_as_reply(prefix, [&] {
        window_job(once);
        return Reply::value(nullptr);
      });
      // A throw after the answer is dropped, as the call has had its one reply.
      if (failed.is_error() && !*answered) reply(std::move(failed));
      return;
    }
    case CommandMode::background:
      run_in_background(*row, std::move(job), queue, std::move(reply));
      return;
  }
}

void CommandLayer::run_in_background(const CommandRow& row, CommandJob job,
                                     const std::string& queue, ReplySink reply) {
  std::string prefix = row.failure_prefix;
  auto shared_reply = std::make_shared<ReplySink>(std::move(reply));
  std::function<void()> task = [this, &row, job = std::move(job), shared_reply, prefix] {
    (*shared_reply)(in_declared_form(row, failure_as_reply(prefix, [&] { return job(context_); })));
  };
  if (queue.empty()) {
    submit(std::move(task), *shared_reply, prefix);
    return;
  }
  {
    std::lock_guard lock(queues_mutex_);
    auto [waiting, idle] = queues_.try_emplace(queue);
    // try_emplace reports true only when it has just listed the queue. Of calls A, B and C in
    // quick succession, A finds it idle and starts the drain; B and C are appended for that drain
    // to run.
    if (!idle) {
      waiting->second.push_back(std::move(task));
      return;
    }
  }
  // The lock is released first, since drain takes it and may run on this very thread.
  run_queue(queue, std::move(task));
}

void CommandLayer::submit(std::function<void()> task, const ReplySink& refuse,
                          const std::string& prefix) {
  try {
    pool_.submit(task);
  } catch (const std::exception& e) {
    refuse(Reply::error(prefix + "no worker could be started: " + e.what()));
  }
}

void CommandLayer::run_queue(const std::string& queue, std::function<void()> first) {
  // One pool task runs the queue's calls in order until it is empty; the queue is busy as long as
  // it is listed.
  std::function<void()> drain = [this, queue, first = std::move(first)] {
    first();
    for (;;) {
      std::function<void()> next;
      {
        // The empty test and the erase happen under one lock, so a new call is either seen here or
        // finds the queue unlisted and starts another drain.
        std::lock_guard lock(queues_mutex_);
        auto waiting = queues_.find(queue);
        if (waiting->second.empty()) {
          queues_.erase(waiting);
          return;
        }
        next = std::move(waiting->second.front());
        waiting->second.pop_front();
      }
      next();
    }
  };
  // Later calls may already wait in this queue; giving up would leave it listed and them
  // unanswered.
  try {
    pool_.submit(drain);
  } catch (const std::exception&) {
    // No worker: the calls run here rather than never. Their replies are still answered once.
    drain();
  }
}

// Blocks the calling thread, so the answer must come before call() returns or from another thread.
Reply CommandLayer::call_and_wait(const std::string& name, const Json& args) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto answer = promise->get_future();
  call(name, args, [promise](Reply r) { promise->set_value(std::move(r)); });
  return answer.get();
}

Json describe_commands(const std::vector<CommandRow>& rows) {
  Json commands = Json::array();
  std::set<std::string> events;
  for (const CommandRow& row : rows) {
    Json arguments = Json::array();
    for (const ArgumentSpec& spec : row.arguments) {
      arguments.push_back({{"name", spec.name}, {"type", spec.type}, {"optional", spec.optional}});
    }
    commands.push_back({{"name", row.name},
                        {"mode", mode_name(row.mode)},
                        {"reply", row.reply == ReplyForm::bytes ? "bytes" : "json"},
                        {"args", arguments}});
    events.insert(row.events.begin(), row.events.end());
  }
  // The set merges events that several rows name and lists them sorted.
  return {{"commands", commands}, {"events", events}};
}

}  // namespace tavolux
