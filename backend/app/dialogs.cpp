#include "dialogs.h"

#include "app_config.h"

namespace tavolux::gtk {

std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  // ASCII letters only, whatever the locale: a Turkish one has no capital of "i" in one byte, and
  // a single-byte one would split UTF-8 sequences.
  for (char c : extension) {
    bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      pattern += '[';
      pattern += lower ? c : static_cast<char>(c - 'A' + 'a');
      pattern += lower ? static_cast<char>(c - 'a' + 'A') : c;
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

namespace {

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& spec : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, spec.name.c_str());
    for (const auto& extension : spec.extensions) {
      gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

using ChooserDone = std::function<void(GtkFileChooser*, bool accepted)>;

void run_chooser(GtkFileChooserNative* dialog, ChooserDone done) {
  auto* owned = new ChooserDone(std::move(done));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
        // The chooser was made for this one answer and is released after it.
        g_autoptr(GtkNativeDialog) answered = native;
        (*static_cast<ChooserDone*>(data))(GTK_FILE_CHOOSER(answered),
                                           response == GTK_RESPONSE_ACCEPT);
      }),
      owned, [](gpointer data, GClosure*) { delete static_cast<ChooserDone*>(data); },
      GConnectFlags(0));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

bool is_directory(const std::string& path) {
  return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

}  // namespace

void show_open_dialog(GtkWindow* parent, const OpenDialogOptions& options,
                      std::function<void(Json)> done) {
  GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      options.title.empty() ? "Open" : options.title.c_str(), parent, action, "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple && !options.directory);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, options.filters);
  if (!options.default_path.empty()) {
    if (is_directory(options.default_path)) {
      gtk_file_chooser_set_current_folder(chooser, options.default_path.c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, options.default_path.c_str());
    }
  }
  run_chooser(dialog, [done = std::move(done)](GtkFileChooser* chooser, bool accepted) {
    if (!accepted) return done(nullptr);
    Json paths = Json::array();
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* name = names; name; name = name->next) {
      paths.push_back(static_cast<const char*>(name->data));
    }
    g_slist_free_full(names, g_free);
    done(paths.empty() ? Json(nullptr) : paths);
  });
}

void show_save_dialog(GtkWindow* parent, const SaveDialogOptions& options,
                      std::function<void(Json)> done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title.empty() ? "Save" : options.title.c_str(), parent,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, options.filters);
  if (!options.default_path.empty()) {
    g_autofree gchar* folder = g_path_get_dirname(options.default_path.c_str());
    g_autofree gchar* name = g_path_get_basename(options.default_path.c_str());
    if (g_path_is_absolute(options.default_path.c_str()) && is_directory(folder)) {
      gtk_file_chooser_set_current_folder(chooser, folder);
    }
    gtk_file_chooser_set_current_name(chooser, name);
  }
  run_chooser(dialog, [done = std::move(done)](GtkFileChooser* chooser, bool accepted) {
    g_autofree gchar* path = accepted ? gtk_file_chooser_get_filename(chooser) : nullptr;
    done(path ? Json(path) : Json(nullptr));
  });
}

void show_message_dialog(GtkWindow* parent, const MessageDialogOptions& options,
                         std::function<void(bool)> done) {
  GtkButtonsType buttons = options.buttons == DialogButtons::ok          ? GTK_BUTTONS_OK
                           : options.buttons == DialogButtons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                                                                         : GTK_BUTTONS_YES_NO;
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), options.kind,
      buttons, "%s", options.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  auto* owned = new std::function<void(bool)>(std::move(done));
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
        auto answer = std::move(*static_cast<std::function<void(bool)>*>(data));
        // Gone first, so that a dialog the answer opens is not stacked under this one.
        gtk_widget_destroy(GTK_WIDGET(dialog));
        answer(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
      }),
      owned, [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
      GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

namespace {

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer parent) {
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  MessageDialogOptions options;
  options.text = webkit_script_dialog_get_message(dialog);
  options.title = kProductName;
  options.buttons =
      type == WEBKIT_SCRIPT_DIALOG_ALERT ? DialogButtons::ok : DialogButtons::ok_cancel;
  options.kind = type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION;
  // Held until the answer, which the native dialog gives after this handler returns.
  std::shared_ptr<WebKitScriptDialog> held{webkit_script_dialog_ref(dialog),
                                           webkit_script_dialog_unref};
  show_message_dialog(static_cast<GtkWindow*>(parent), options, [held, type](bool accepted) {
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(held.get(), accepted);
    }
    webkit_script_dialog_close(held.get());
  });
  return TRUE;
}

}  // namespace

void use_native_script_dialogs(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), parent);
}

}  // namespace tavolux::gtk
