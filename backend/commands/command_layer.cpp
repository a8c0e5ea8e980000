#include "commands/command_layer.h"

#include <future>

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

}  // namespace

CommandLayer::CommandLayer(std::vector<CommandRow> rows, CommandContext context,
                           TaskPool::ThreadStarter start_thread)
    : rows_(std::move(rows)), context_(std::move(context)), pool_(64, std::move(start_thread)) {}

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
  Reply refused = failure_as_reply(prefix, [&] {
    try {
      job = row->parse(Arguments(name, args));
    } catch (const ArgumentError& e) {
      return Reply::error(e.what());
    }
    return Reply::value(nullptr);
  });
  if (refused.is_error()) {
    reply(std::move(refused));
    return;
  }
  if (row->mode == CommandMode::inline_call) {
    reply(failure_as_reply(prefix, [&] { return job(context_); }));
    return;
  }
  auto shared_reply = std::make_shared<ReplySink>(std::move(reply));
  std::function<void()> task = [this, job = std::move(job), shared_reply, prefix] {
    (*shared_reply)(failure_as_reply(prefix, [&] { return job(context_); }));
  };
  try {
    pool_.submit(task);
  } catch (const std::exception& e) {
    (*shared_reply)(Reply::error(prefix + "no worker could be started: " + e.what()));
  }
}

Reply CommandLayer::call_and_wait(const std::string& name, const Json& args) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto answer = promise->get_future();
  call(name, args, [promise](Reply r) { promise->set_value(std::move(r)); });
  return answer.get();
}

}  // namespace tavolux
