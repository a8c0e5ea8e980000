/*
 * Answers the page's calls to the shell, which arrive as script messages. on_message wraps the
 * call in a ScriptReply, parses it and passes channel and arguments to handle, which runs the
 * named service. The helpers throw std::invalid_argument for a wrong type or an unknown choice,
 * and on_message turns that into the error answer. So handle must read its arguments before it
 * answers or marks a dialog as open.
 */
#include "shell_channel.h"

#include <stdexcept>

#include "app_config.h"
#include "dialogs.h"
#include "file_manager.h"
#include "main_window.h"
#include "opener.h"

namespace tavolux::gtk {

namespace {

// Optional arguments of the shell's services; a value of the wrong type is an error.
std::string text(const Json& args, const char* key) {
  // An absent key and a null both count as empty text; a value of another type throws.
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::invalid_argument(std::string("`") + key + "` must be a string");
  return it->get<std::string>();
}

bool flag(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return false;
  if (!it->is_boolean())
    throw std::invalid_argument(std::string("`") + key + "` must be true or false");
  return it->get<bool>();
}

std::vector<FileFilter> filters(const Json& args) {
  std::vector<FileFilter> out;
  auto it = args.find("filters");
  if (it == args.end() || it->is_null()) return out;
  if (!it->is_array()) throw std::invalid_argument("`filters` must be an array");
  for (const Json& item : *it) {
    if (!item.is_object()) throw std::invalid_argument("each filter must be an object");
    // A missing name is accepted and left empty, while a missing or non-array `extensions` is an
    // error.
    FileFilter filter{text(item, "name"), {}};
    auto extensions = item.find("extensions");
    if (extensions == item.end() || !extensions->is_array()) {
      throw std::invalid_argument("each filter needs an `extensions` array");
    }
    for (const Json& extension : *extensions) {
      if (!extension.is_string()) throw std::invalid_argument("extensions must be strings");
      filter.extensions.push_back(extension.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

GtkMessageType message_kind(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  // Empty is what text returns for an absent argument, so leaving out `kind` means info.
  if (kind.empty() || kind == "info") return GTK_MESSAGE_INFO;
  throw std::invalid_argument("`kind` must be info, warning or error");
}

DialogButtons buttons(const std::string& name) {
  if (name.empty() || name == "ok") return DialogButtons::ok;
  if (name == "okCancel") return DialogButtons::ok_cancel;
  if (name == "yesNo") return DialogButtons::yes_no;
  throw std::invalid_argument("`buttons` must be ok, okCancel or yesNo");
}

}  // namespace

void ShellChannel::attach(WebKitUserContentManager* content) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kShellHandler,
                                                                         nullptr);
  // The signal's detail limits it to this handler's messages. `this` is passed unowned, so the
  // channel must outlive the connection.
  std::string signal = std::string("script-message-with-reply-received::") + kShellHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), this);
}

gboolean ShellChannel::on_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer data) {
  // Made before parsing, so that a malformed message can be answered too. `channel` stands outside
  // the try so that the error text can name it.
  ScriptReply answer(reply, message);
  std::string channel;
  try {
    Json call = parse_call(message);
    channel = text(call, "channel");
    // Arguments that are absent or not an object become an empty object, and the services then
    // fall back on their defaults.
    Json args = call.contains("args") && call["args"].is_object() ? call["args"] : Json::object();
    static_cast<ShellChannel*>(data)->handle(channel, args, answer);
  } catch (const std::invalid_argument& e) {
    answer.error("invalid call of " + (channel.empty() ? std::string("the shell") : channel) +
                 ": " + e.what());
  }
  // Tells WebKit that the reply is taken care of, even when a dialog will answer it later.
  return TRUE;
}

// Every branch answers exactly once, now or when the user has answered a dialog.
void ShellChannel::handle(const std::string& channel, const Json& args, const ScriptReply& reply) {
  MainWindow& window = window_;
  if (channel == "app_version") {
    reply.json(kVersion);
  } else if (channel == "launch_files") {
    reply.json(window.take_launch_files());
  } else if (channel == "system_theme") {
    reply.json(window.system_theme());
  } else if (channel == "open_url") {
    // The callback keeps its own copy of `reply`, since this function may have returned by the
    // time it runs.
    open_url(text(args, "url"), [reply](const std::string& error) {
      error.empty() ? reply.json(nullptr) : reply.error(error);
    });
  } else if (channel == "show_in_folder") {
    show_in_folder(text(args, "path"), [reply](const std::string& error) {
      error.empty() ? reply.json(nullptr) : reply.error(error);
    });
  } else if (channel == "close_guard") {
    window.set_close_guard(flag(args, "enabled"));
    reply.json(nullptr);
  } else if (channel == "close_answer") {
    // Read before answering: a wrong type throws, and on_message would then answer a call that
    // already has its answer.
    bool close = flag(args, "close");
    reply.json(nullptr);
    window.answer_close_request(close);
  } else if (channel == "window_destroy") {
    reply.json(nullptr);
    // After the reply has gone out: destroying the window ends the program.
    g_idle_add(
        [](gpointer data) -> gboolean {
          static_cast<MainWindow*>(data)->destroy();
          return G_SOURCE_REMOVE;
        },
        &window);
  } else if (channel == "dialog_open") {
    // All arguments are read before the window is told of a dialog; a throw after that would leave
    // it marked open with nothing to mark it closed.
    OpenDialogOptions options{text(args, "title"), flag(args, "multiple"), flag(args, "directory"),
                              filters(args), text(args, "defaultPath")};
    window.page_dialog_opened();
    // The window learns that the dialog has gone before the page gets its answer, so the page's
    // next call does not find it still marked open.
    show_open_dialog(window.window(), options, [reply, &window](const Json& paths) {
      window.page_dialog_closed();
      reply.json(paths);
    });
  } else if (channel == "dialog_save") {
    SaveDialogOptions options{text(args, "title"), filters(args), text(args, "defaultPath")};
    window.page_dialog_opened();
    show_save_dialog(window.window(), options, [reply, &window](const Json& path) {
      window.page_dialog_closed();
      reply.json(path);
    });
  } else if (channel == "dialog_message") {
    std::string title = text(args, "title");
    // An absent or empty title falls back to the program's name.
    MessageDialogOptions options{text(args, "text"), title.empty() ? kProductName : title,
                                 message_kind(text(args, "kind")), buttons(text(args, "buttons"))};
    window.page_dialog_opened();
    show_message_dialog(window.window(), options, [reply, &window](bool accepted) {
      window.page_dialog_closed();
      reply.json(accepted);
    });
  } else {
    reply.error("shell channel " + channel + " not found");
  }
}

}  // namespace tavolux::gtk
