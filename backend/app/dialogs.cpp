/*
 * Shows the native file and message dialogs and reports each result through a callback, without
 * blocking the caller. The first half holds plain name and folder rules, which the save dialog
 * applies when the filter changes and again when the user accepts. File results are JSON: a path
 * or an array of paths, or null when nothing was chosen. The last part routes the page's own alert
 * and confirm calls through the same message dialog.
 */
#include "dialogs.h"

#include "app_config.h"

namespace tavolux::gtk {

// Builds a glob that ignores case by giving each letter as a pair: "jpg" becomes "*.[jJ][pP][gG]",
// and "mp4" becomes "*.[mM][pP]4".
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

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The extension after the name's last dot, lower-cased; none for a name starting with its only
// dot (".hidden") or ending in one.
std::string extension_of(const std::string& name) {
  auto dot = name.rfind('.');
  // "photo.JPG" gives "jpg" and "a.tar.gz" gives "gz", while "photo", ".hidden" and "photo." give
  // an empty string.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
  return ascii_lower(name.substr(dot + 1));
}

// Expects the extension already in lower case, as extension_of returns it. Only the filter's own
// entries are lowered here.
bool names_extension(const FileFilter& filter, const std::string& extension) {
  for (const auto& own : filter.extensions) {
    if (ascii_lower(own) == extension) return true;
  }
  return false;
}

const FileFilter* filter_with_extension(const std::vector<FileFilter>& filters,
                                        const std::string& extension) {
  if (extension.empty()) return nullptr;
  for (const auto& filter : filters) {
    if (names_extension(filter, extension)) return &filter;
  }
  return nullptr;
}

}  // namespace

// Adds an extension only when the name has none that any filter knows. With "jpg" first in the
// chosen filter, "trip" becomes "trip.jpg" and "trip.v2" becomes "trip.v2.jpg".
std::string name_for_chosen_filter(const std::string& name, const std::vector<FileFilter>& filters,
                                   const FileFilter* chosen) {
  // All filters count here, not just the chosen one, so a user who types "trip.png" under a JPEG
  // filter keeps that name.
  if (filter_with_extension(filters, extension_of(name)) != nullptr) return name;
  if (chosen == nullptr || chosen->extensions.empty() || name.empty()) return name;
  return name + "." + chosen->extensions.front();
}

// Swaps a known extension when the user picks another filter, and otherwise leaves the name alone.
// A name without a known extension is not completed here, as name_for_chosen_filter does that on
// acceptance.
std::string name_after_filter_change(const std::string& name,
                                     const std::vector<FileFilter>& filters,
                                     const FileFilter& chosen) {
  std::string extension = extension_of(name);
  const FileFilter* current = filter_with_extension(filters, extension);
  // A name that already fits the new filter stays as typed: "trip.jpeg" is not turned into
  // "trip.jpg" when the filter lists both.
  if (current == nullptr || chosen.extensions.empty() || names_extension(chosen, extension)) {
    return name;
  }
  // Cuts off the extension but not its dot: "trip.png" loses 3 characters to become "trip.", then
  // gains "jpg".
  return name.substr(0, name.size() - extension.size()) + chosen.extensions.front();
}

// One filter that lists "tvq" is enough to choose the documents folder, wherever it stands in the
// list. An empty list gives the pictures folder.
StartFolder start_folder_for(const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    if (names_extension(filter, "tvq")) return StartFolder::documents;
  }
  return StartFolder::pictures;
}

std::string start_folder_path(StartFolder folder) {
  const char* path = g_get_user_special_dir(
      folder == StartFolder::documents ? G_USER_DIRECTORY_DOCUMENTS : G_USER_DIRECTORY_PICTURES);
  // The special folder may be unset or may no longer exist, so the home folder takes its place in
  // both cases.
  if (path != nullptr && g_file_test(path, G_FILE_TEST_IS_DIR)) return path;
  return g_get_home_dir();
}

namespace {

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& spec : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, spec.name.c_str());
    for (const auto& extension : spec.extensions) {
      gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
    }
    // A new filter starts with a floating reference, which the chooser takes over, so it is not
    // released here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

using ChooserDone = std::function<void(GtkFileChooser*, bool accepted)>;

// Shows the dialog and returns at once, with the answer arriving in the response handler. GTK does
// not own a native chooser, so the reference from its creation is kept until then.
void run_chooser(GtkFileChooserNative* dialog, ChooserDone done) {
  // The callback moves to the heap because it must outlive this call. The signal connection owns
  // it and deletes it when the dialog goes away.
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
  // Several files may be picked, but never several folders, whatever the options ask for.
  gtk_file_chooser_set_select_multiple(chooser, options.multiple && !options.directory);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, options.filters);
  // Without a default path the filters decide the start folder. An existing folder is opened, and
  // anything else is taken as a file to preselect.
  if (options.default_path.empty()) {
    gtk_file_chooser_set_current_folder(
        chooser, start_folder_path(start_folder_for(options.filters)).c_str());
  } else if (is_directory(options.default_path)) {
    gtk_file_chooser_set_current_folder(chooser, options.default_path.c_str());
  } else {
    gtk_file_chooser_set_filename(chooser, options.default_path.c_str());
  }
  run_chooser(dialog, [done = std::move(done)](GtkFileChooser* chooser, bool accepted) {
    // Cancelling gives null, so the page can tell it from a list of paths.
    if (!accepted) return done(nullptr);
    Json paths = Json::array();
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* name = names; name; name = name->next) {
      paths.push_back(static_cast<const char*>(name->data));
    }
    // The JSON array holds copies of the names, so both the list and its strings can be freed.
    g_slist_free_full(names, g_free);
    done(paths.empty() ? Json(nullptr) : paths);
  });
}

namespace {

// The filter spec that a chooser's filter was made from, by its name.
const FileFilter* spec_of(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  // The chooser knows only its own filter objects, so the way back to the spec goes through the
  // display name. If two specs share a name, the first one is found.
  GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
  const char* name = filter == nullptr ? nullptr : gtk_file_filter_get_name(filter);
  if (name == nullptr) return nullptr;
  for (const auto& spec : filters) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

}  // namespace

void show_save_dialog(GtkWindow* parent, const SaveDialogOptions& options,
                      std::function<void(Json)> done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title.empty() ? "Save" : options.title.c_str(), parent,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, options.filters);
  g_autofree gchar* folder = g_path_get_dirname(options.default_path.c_str());
  // A bare name such as "mosaic.png" has "." as its folder, which would depend on the working
  // directory. Only an absolute path with an existing folder is used.
  bool has_folder = g_path_is_absolute(options.default_path.c_str()) && is_directory(folder);
  // The temporary string from start_folder_path lives until the end of this statement, long enough
  // for the call to read it.
  gtk_file_chooser_set_current_folder(
      chooser, has_folder ? folder : start_folder_path(start_folder_for(options.filters)).c_str());
  // The base name of an empty path would be ".", so the name field is left empty instead.
  if (!options.default_path.empty()) {
    g_autofree gchar* name = g_path_get_basename(options.default_path.c_str());
    gtk_file_chooser_set_current_name(chooser, name);
  }
  // Held by the dialog until it is released: the filters that its answer and its renames read.
  auto* filters = new std::vector<FileFilter>(options.filters);
  g_object_set_data_full(G_OBJECT(dialog), "tavolux-filters", filters,
                         [](gpointer data) { delete static_cast<std::vector<FileFilter>*>(data); });
  g_signal_connect(dialog, "notify::filter",
                   G_CALLBACK(+[](GtkFileChooser* chooser, GParamSpec*, gpointer data) {
                     const auto& filters = *static_cast<std::vector<FileFilter>*>(data);
                     const FileFilter* chosen = spec_of(chooser, filters);
                     g_autofree gchar* name = gtk_file_chooser_get_current_name(chooser);
                     // Without a recognised filter or a current name there is nothing to rename.
                     if (chosen == nullptr || name == nullptr) return;
                     std::string renamed = name_after_filter_change(name, filters, *chosen);
                     // Writes the name back only when it changed, so text the user typed is not
                     // needlessly replaced.
                     if (renamed != name) {
                       gtk_file_chooser_set_current_name(chooser, renamed.c_str());
                     }
                   }),
                   filters);
  // The filters are captured as a bare pointer. That works because run_chooser releases the
  // dialog, their owner, only after this callback has returned.
  run_chooser(dialog, [done = std::move(done), filters](GtkFileChooser* chooser, bool accepted) {
    g_autofree gchar* path = accepted ? gtk_file_chooser_get_filename(chooser) : nullptr;
    if (path == nullptr) return done(nullptr);
    g_autofree gchar* folder = g_path_get_dirname(path);
    g_autofree gchar* name = g_path_get_basename(path);
    // The filter rule applies to the file name alone, so the path is split first. A dot in a
    // folder's name therefore cannot pass for an extension.
    std::string chosen_name = name_for_chosen_filter(name, *filters, spec_of(chooser, *filters));
    g_autofree gchar* chosen_path = g_build_filename(folder, chosen_name.c_str(), nullptr);
    done(Json(chosen_path));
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
        // Moved out before the dialog is destroyed, because destroying it drops the signal
        // connection and deletes the stored function with it.
        auto answer = std::move(*static_cast<std::function<void(bool)>*>(data));
        // Gone first, so that a dialog the answer opens is not stacked under this one.
        gtk_widget_destroy(GTK_WIDGET(dialog));
        // Any other response, such as Cancel, No or closing the window, counts as false.
        answer(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
      }),
      owned, [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
      GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
}

namespace {

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer parent) {
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // FALSE leaves other kinds, such as prompts, to WebKit's own handling.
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
    // Only a confirm carries a yes or no. An alert is merely closed.
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(held.get(), accepted);
    }
    // Tells WebKit that the dialog is finished, so the page's script, blocked in alert or confirm,
    // can go on.
    webkit_script_dialog_close(held.get());
  });
  return TRUE;
}

}  // namespace

// The parent is stored as a bare pointer and used for each later dialog, so the window has to
// outlive the view's signals.
void use_native_script_dialogs(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), parent);
}

}  // namespace tavolux::gtk
