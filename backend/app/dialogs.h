#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/reply.h"

namespace tavolux::gtk {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct OpenDialogOptions {
  std::string title;
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
  std::string default_path;
};

struct SaveDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;  // a full path, or only a file name
};

enum class DialogButtons { ok, ok_cancel, yes_no };

struct MessageDialogOptions {
  std::string text;
  std::string title;
  GtkMessageType kind = GTK_MESSAGE_INFO;
  DialogButtons buttons = DialogButtons::ok;
};

// Native dialogs over `parent`. They do not block: `done` runs on the main thread once the user
// has answered. Open: null when cancelled, otherwise the array of chosen paths. Save: null or the
// path. Message: true for OK or Yes.
void show_open_dialog(GtkWindow* parent, const OpenDialogOptions& options,
                      std::function<void(Json)> done);
void show_save_dialog(GtkWindow* parent, const SaveDialogOptions& options,
                      std::function<void(Json)> done);
void show_message_dialog(GtkWindow* parent, const MessageDialogOptions& options,
                         std::function<void(bool)> done);

// The page's alert() and confirm() as native dialogs titled with the product name.
void use_native_script_dialogs(WebKitWebView* view, GtkWindow* parent);

// A GTK file pattern matching `extension` in any letter case: "jpg" -> "*.[jJ][pP][gG]".
std::string any_case_pattern(const std::string& extension);

// The file name a save dialog answers with: a name whose extension (in any letter case) is one of
// the filters' keeps it; any other name gets the first extension of the chosen filter (none:
// the name as it is), so that "poster" with "PDF document" chosen becomes "poster.pdf".
std::string name_for_chosen_filter(const std::string& name, const std::vector<FileFilter>& filters,
                                   const FileFilter* chosen);

// The name shown once the user picks another filter: a name ending in another filter's extension
// takes the chosen filter's first one ("collage.png" -> "collage.pdf"); any other stays.
std::string name_after_filter_change(const std::string& name,
                                     const std::vector<FileFilter>& filters,
                                     const FileFilter& chosen);

// The user folder a dialog given no folder of its own opens in: Documents for project files
// (filters naming "tvq"), Pictures for everything else (photos, folders of photos, exports).
enum class StartFolder { pictures, documents };
StartFolder start_folder_for(const std::vector<FileFilter>& filters);

// That folder's path from the user's XDG folders, or the home folder when it is not set or gone.
std::string start_folder_path(StartFolder folder);

}  // namespace tavolux::gtk
