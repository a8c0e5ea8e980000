/*
 * Receives command calls as script messages, checks their shape and passes them to the command
 * layer. Each call gets its answer through a ScriptReply, either at once for a malformed message
 * or later from the main thread with the command's result.
 */
#include "command_channel.h"

#include <stdexcept>
#include <string>

#include "app_config.h"
#include "main_thread.h"
#include "script_reply.h"

namespace tavolux::gtk {

void CommandChannel::attach(WebKitUserContentManager* content) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kCommandHandler,
                                                                         nullptr);
  std::string signal = std::string("script-message-with-reply-received::") + kCommandHandler;
  // The signal stores a bare pointer to this channel, so the channel must outlive the content
  // manager's use of it.
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), this);
}

gboolean CommandChannel::on_message(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<CommandChannel*>(data);
  ScriptReply answer(reply, message);
  Json call;
  try {
    call = parse_call(message);
  } catch (const std::invalid_argument& e) {
    answer.error(std::string("invalid command call: ") + e.what());
    // TRUE tells WebKit that the message was handled, so it is returned on errors as well.
    return TRUE;
  }
  auto name = call.find("command");
  if (name == call.end() || !name->is_string()) {
    answer.error("invalid command call: no command name");
    return TRUE;
  }
  std::string command = name->get<std::string>();
  Json args = call.contains("args") ? call["args"] : Json::object();
  // Inline commands answer before call() returns; background ones from a pool thread.
  self->commands_.call(command, args, [answer, command](Reply result) {
    run_on_main_thread(
        [answer, command, result = std::move(result)] { answer.send(result, command); });
  });
  return TRUE;
}

}  // namespace tavolux::gtk
