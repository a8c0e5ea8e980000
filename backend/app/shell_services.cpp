/*
 * Builds the table of commands that give the page the desktop's services, such as dialogs, links
 * and closing the window. A row first parses its arguments, which may throw, and returns a job
 * that later runs with a reply sink. with_window checks for the window when the job runs, and
 * page_dialog tells the window when a dialog opens and closes. Jobs refer to the caller's window
 * pointer instead of copying it, so the table can be built before the window exists, and that
 * pointer variable must outlive the table and its jobs.
 */
#include "shell_services.h"

#include <stdexcept>

#include "app_config.h"
#include "app_version.h"
#include "dialogs.h"
#include "file_manager.h"
#include "main_window.h"
#include "opener.h"
#include "print/print_job.h"

namespace tavolux::gtk {

namespace {

using Service = std::function<void(MainWindow&, const ReplySink&)>;

// The work of a service that needs the open window.
WindowJob with_window(MainWindow* const& window, Service service) {
  // The pointer is captured by reference and tested at each run, so a job sees whether the window
  // is open at that moment, not when the row was built.
  return [&window, service = std::move(service)](const ReplySink& reply) {
    if (!window) {
      reply(Reply::error("the window is not open"));
      return;
    }
    service(*window, reply);
  };
}

// Answers null, or the error text when there is one.
std::function<void(const std::string&)> null_or_error(const ReplySink& reply) {
  // Copies the sink, because the result may be reported after the job has returned.
  return [reply](const std::string& error) {
    reply(error.empty() ? Reply::value(nullptr) : Reply::error(error));
  };
}

std::vector<FileFilter> filters(const Arguments& args) {
  std::vector<FileFilter> out;
  const Json* list = args.optional("filters");
  if (!list) return out;
  if (!list->is_array()) throw args.invalid("filters", "expected an array");
  for (const Json& item : *list) {
    // For an item that is not an object both iterators become item.end(), so the one test below
    // covers wrong items, missing keys and wrong types.
    auto name = item.is_object() ? item.find("name") : item.end();
    auto extensions = item.is_object() ? item.find("extensions") : item.end();
    if (name == item.end() || !name->is_string() || extensions == item.end() ||
        !extensions->is_array()) {
      throw args.invalid("filters", "each filter needs a `name` and an `extensions` array");
    }
    FileFilter filter{name->get<std::string>(), {}};
    for (const Json& extension : *extensions) {
      if (!extension.is_string()) throw args.invalid("filters", "extensions must be strings");
      filter.extensions.push_back(extension.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

GtkMessageType message_kind(const Arguments& args) {
  // Leaving out `kind` means info; an unknown word is refused, so a misspelt one does not pass for
  // info.
  std::string kind = args.string_or("kind", "info");
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  if (kind == "info") return GTK_MESSAGE_INFO;
  throw args.invalid("kind", "expected info, warning or error");
}

DialogButtons buttons(const Arguments& args) {
  std::string name = args.string_or("buttons", "ok");
  if (name == "ok") return DialogButtons::ok;
  if (name == "okCancel") return DialogButtons::ok_cancel;
  if (name == "yesNo") return DialogButtons::yes_no;
  throw args.invalid("buttons", "expected ok, okCancel or yesNo");
}

// A page dialog over the window; the window knows one is open while the user answers it.
template <typename Options, typename Show, typename Answer>
Service page_dialog(Options options, Show show, Answer answer) {
  // The options move into the service, which outlives this call. `result` is generic because the
  // file dialogs give JSON and the message dialog a bool; `answer` turns either into the JSON for
  // the reply.
  return [options = std::move(options), show, answer](MainWindow& window, const ReplySink& reply) {
    window.page_dialog_opened();
    show(window.window(), options, [reply, answer, &window](auto result) {
      window.page_dialog_closed();
      reply(Reply::value(answer(result)));
    });
  };
}

// Passes the paths on unchanged. Together with accepted it lets page_dialog treat both kinds of
// result alike, through one call that returns JSON.
Json chosen(const Json& paths) {
  return paths;
}

Json accepted(bool yes) {
  return yes;
}

}  // namespace

std::vector<CommandRow> shell_service_rows(MainWindow* const& window, PrintPageSource print_page) {
  // The `true` marks an argument that may be left out; the dialog rows read these with a default.
  const ArgumentSpec title{"title", "string", true};
  const ArgumentSpec dialog_filters{"filters", "DialogFilter[]", true};
  const ArgumentSpec default_path{"defaultPath", "string", true};
  return {
      {.name = "app_version",
       .mode = CommandMode::inline_call,
       .parse = [](const Arguments&) -> CommandJob {
         // Needs no window, so it can answer even before one is open.
         return [](CommandContext&) { return Reply::value(kVersion); };
       }},
      {.name = "launch_files",
       .mode = CommandMode::window,
       .parse_for_window = [&window](const Arguments&) -> WindowJob {
         return with_window(window, [](MainWindow& open, const ReplySink& reply) {
           reply(Reply::value(open.take_launch_files()));
         });
       }},
      {.name = "system_theme",
       .mode = CommandMode::window,
       .parse_for_window = [&window](const Arguments&) -> WindowJob {
         return with_window(window, [](MainWindow& open, const ReplySink& reply) {
           reply(Reply::value(open.system_theme()));
         });
       }},
      {.name = "open_url",
       .mode = CommandMode::window,
       .arguments = {{"url", "string"}},
       .parse_for_window = [](const Arguments& args) -> WindowJob {
         // The argument is read while parsing, so a complaint about `url` comes before there is a
         // job. The job itself does not use the window and so skips with_window.
         return [url = args.string("url")](const ReplySink& reply) {
           open_url(url, null_or_error(reply));
         };
       }},
      {.name = "show_in_folder",
       .mode = CommandMode::window,
       .arguments = {{"path", "string"}},
       .parse_for_window = [](const Arguments& args) -> WindowJob {
         return [path = args.string("path")](const ReplySink& reply) {
           show_in_folder(path, null_or_error(reply));
         };
       }},
      {.name = "close_guard",
       .mode = CommandMode::window,
       .arguments = {{"enabled", "boolean"}},
       .parse_for_window = [&window](const Arguments& args) -> WindowJob {
         return with_window(
             window, [enabled = args.boolean("enabled")](MainWindow& open, const ReplySink& reply) {
               open.set_close_guard(enabled);
               reply(Reply::value(nullptr));
             });
       }},
      {.name = "close_answer",
       .mode = CommandMode::window,
       .arguments = {{"close", "boolean"}},
       .parse_for_window = [&window](const Arguments& args) -> WindowJob {
         return with_window(
             window, [close = args.boolean("close")](MainWindow& open, const ReplySink& reply) {
               // Replies before passing the answer on, so the page has its reply whatever the
               // window then does.
               reply(Reply::value(nullptr));
               open.answer_close_request(close);
             });
       }},
      {.name = "window_destroy",
       .mode = CommandMode::window,
       .parse_for_window = [&window](const Arguments&) -> WindowJob {
         return with_window(window, [](MainWindow& open, const ReplySink& reply) {
           reply(Reply::value(nullptr));
           // After the reply has gone out: destroying the window ends the program.
           g_idle_add(
               [](gpointer data) -> gboolean {
                 // `data` is the window itself, unowned, so it must still exist when the main loop
                 // turns idle.
                 static_cast<MainWindow*>(data)->destroy();
                 return G_SOURCE_REMOVE;
               },
               &open);
         });
       }},
      {.name = "dialog_open",
       .mode = CommandMode::window,
       .arguments = {title,
                     {"multiple", "boolean", true},
                     {"directory", "boolean", true},
                     dialog_filters,
                     default_path},
       .parse_for_window = [&window](const Arguments& args) -> WindowJob {
         // Parsed before any dialog is marked open, so a bad filter ends the command with nothing
         // shown.
         OpenDialogOptions options{args.string_or("title", ""), args.boolean_or("multiple", false),
                                   args.boolean_or("directory", false), filters(args),
                                   args.string_or("defaultPath", "")};
         return with_window(window, page_dialog(std::move(options), show_open_dialog, chosen));
       }},
      {.name = "dialog_save",
       .mode = CommandMode::window,
       .arguments = {title, dialog_filters, default_path},
       .parse_for_window = [&window](const Arguments& args) -> WindowJob {
         SaveDialogOptions options{args.string_or("title", ""), filters(args),
                                   args.string_or("defaultPath", "")};
         return with_window(window, page_dialog(std::move(options), show_save_dialog, chosen));
       }},
      {.name = "print_page",
       .mode = CommandMode::window,
       .arguments = {{"title", "string"}},
       .parse_for_window = [&window, print_page](const Arguments& args) -> WindowJob {
         // `print_page` is captured by value, since the function's parameter is gone by the time
         // the rows are used.
         return with_window(window, [title = args.string("title"), print_page](
                                        MainWindow& open, const ReplySink& reply) {
           open.page_dialog_opened();
           // The page is fetched when the job runs, so it is the one kept at that time and not at
           // parsing. Closing and answering are separate here: the reply carries the outcome of
           // printing, while the other callback only tells the window that the dialog has gone.
           print_composed_page(
               open.window(), title, print_page(), [&open] { open.page_dialog_closed(); }, reply);
         });
       }},
      {.name = "dialog_message",
       .mode = CommandMode::window,
       .arguments =
           {{"text", "string"}, title, {"kind", "string", true}, {"buttons", "string", true}},
       .parse_for_window = [&window](const Arguments& args) -> WindowJob {
         std::string heading = args.string_or("title", "");
         // An empty title counts as an absent one; both give the program's name as the heading.
         MessageDialogOptions options{args.string("text"), heading.empty() ? kProductName : heading,
                                      message_kind(args), buttons(args)};
         return with_window(window, page_dialog(std::move(options), show_message_dialog, accepted));
       }},
  };
}

std::vector<const char*> window_events() {
  // String literals last for the whole run, so the pointers stay valid after the vector is gone.
  return {"drag-enter",           "drag-over", "drag-drop", "drag-leave", "close-requested",
          "system-theme-changed", "open-files"};
}

}  // namespace tavolux::gtk
