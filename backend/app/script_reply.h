#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "commands/reply.h"

namespace tavolux::gtk {

// A page call waiting for its answer. Copies refer to the same call; exactly one of them must
// answer, on the main thread. Replies are JSON text, which the page parses, so numbers and key
// order arrive as written.
class ScriptReply {
 public:
  // Takes a reference on the reply and on the script context of `message`.
  ScriptReply(WebKitScriptMessageReply* reply, JSCValue* message);

  void json(const Json& value) const;
  void error(const std::string& message) const;
  // Sends `reply` (JSON or error; bytes cannot travel here and are answered with an error).
  void send(const Reply& reply, const std::string& command) const;

 private:
  void release() const;

  WebKitScriptMessageReply* reply_;
  JSCContext* script_context_;
};

// Parses the JSON text a page call carries; throws std::invalid_argument with a readable reason.
Json parse_call(JSCValue* message);

}  // namespace tavolux::gtk
