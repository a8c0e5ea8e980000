#pragma once

#include <webkit2/webkit2.h>

#include "commands/command_layer.h"

namespace tavolux::gtk {

// Backend commands from the page: the message handler "tavolux" for JSON replies, and POSTs to
// the program's scheme (see AssetScheme) for replies made of bytes. Both go through one layer.
class CommandChannel {
 public:
  explicit CommandChannel(CommandLayer& commands) : commands_(commands) {}

  void attach(WebKitUserContentManager* content);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer data);

  CommandLayer& commands_;
};

}  // namespace tavolux::gtk
