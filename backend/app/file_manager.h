#pragma once

#include <functional>
#include <string>

namespace tavolux::gtk {

// Shows the file at `path` in the desktop's file manager, selected in its folder: asks the file
// manager over the session bus (org.freedesktop.FileManager1.ShowItems) and, when none answers,
// opens the file's folder with the desktop's default handler. `done` runs on the main thread
// with an error text, empty on success.
void show_in_folder(const std::string& path, std::function<void(std::string)> done);

}  // namespace tavolux::gtk
