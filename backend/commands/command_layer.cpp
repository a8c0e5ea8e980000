#include "commands/command_layer.h"

#include <future>

namespace tavolux {

CommandLayer::CommandLayer(std::vector<CommandRow> rows, CommandContext context)
    : rows_(std::move(rows)), context_(std::move(context)) {}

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
  CommandJob job;
  try {
    job = row->parse(Arguments(name, args));
  } catch (const ArgumentError& e) {
    reply(Reply::error(e.what()));
    return;
  }
  if (row->mode == CommandMode::inline_call) {
    reply(job(context_));
    return;
  }
  std::string prefix = row->failure_prefix;
  pool_.submit([this, job = std::move(job), reply = std::move(reply), prefix] {
    Reply result = Reply::error(prefix + "the worker stopped without a result");
    try {
      result = job(context_);
    } catch (const std::exception& e) {
      result = Reply::error(prefix + e.what());
    } catch (...) {
      result = Reply::error(prefix + "unknown failure");
    }
    reply(std::move(result));
  });
}

Reply CommandLayer::call_and_wait(const std::string& name, const Json& args) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto answer = promise->get_future();
  call(name, args, [promise](Reply r) { promise->set_value(std::move(r)); });
  return answer.get();
}

}  // namespace tavolux
