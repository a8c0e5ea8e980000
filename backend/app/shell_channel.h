#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "script_reply.h"

namespace tavolux::gtk {

class MainWindow;

// The shell's own services for the page, through the message handler "tavoluxShell": dialogs,
// the program's version, opening links, the desktop theme, the files the program was started
// with, and closing the window. A call is
// {channel, args}; the reply is JSON text, or an error message.
class ShellChannel {
 public:
  explicit ShellChannel(MainWindow& window) : window_(window) {}

  void attach(WebKitUserContentManager* content);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer data);
  void handle(const std::string& channel, const Json& args, const ScriptReply& reply);

  MainWindow& window_;
};

}  // namespace tavolux::gtk
