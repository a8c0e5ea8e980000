/*
 * Carries one page call from its JSON text to its single answer. The constructor takes the
 * references; json or error, which send chooses between, sends the answer and gives them up.
 */
#include "script_reply.h"

#include <stdexcept>

#include "app_config.h"

namespace tavolux::gtk {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCValue* message)
    : reply_(webkit_script_message_reply_ref(reply)),
      script_context_(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))) {}

// Copies share the one pair of references without adding their own, so a second answer would drop
// them twice.
void ScriptReply::release() const {
  webkit_script_message_reply_unref(reply_);
  g_object_unref(script_context_);
}

void ScriptReply::json(const Json& value) const {
  // Replaces invalid UTF-8 instead of throwing, which would leave the call without this answer.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  g_autoptr(JSCValue) reply_value = jsc_value_new_string(script_context_, text.c_str());
  webkit_script_message_reply_return_value(reply_, reply_value);
  release();
}

void ScriptReply::error(const std::string& message) const {
  webkit_script_message_reply_return_error_message(reply_, message.c_str());
  release();
}

void ScriptReply::send(const Reply& reply, const std::string& command) const {
  if (reply.is_error()) {
    error(reply.error_message());
  } else if (reply.is_bytes()) {
    error("command " + command + " replies with bytes: post it to " + kCommandPathPrefix + command);
  } else {
    json(reply.json());
  }
}

Json parse_call(JSCValue* message) {
  if (!jsc_value_is_string(message)) throw std::invalid_argument("expected a JSON text message");
  g_autofree gchar* text = jsc_value_to_string(message);
  // With exceptions off, malformed text gives a discarded value, which is no object and so fails
  // the next test.
  Json call = Json::parse(text, nullptr, false);
  if (!call.is_object()) throw std::invalid_argument("expected a JSON object message");
  return call;
}

}  // namespace tavolux::gtk
