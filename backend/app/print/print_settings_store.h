#pragma once

#include <gtk/gtk.h>

#include <string>

#include "glib_ref.h"
#include "print/print_sheets.h"

namespace tavolux::gtk {

// The print dialog's choices as last applied: printer and its settings, paper, and the Poster
// tab. Absent parts are null (the first print, or a file that cannot be read).
struct SavedPrint {
  GObjectRef<GtkPrintSettings> settings;
  GObjectRef<GtkPageSetup> page_setup;
  PosterOptions poster;
};

// $XDG_CONFIG_HOME/tavolux/print-settings.ini.
std::string print_settings_path();

SavedPrint load_print_settings();

// Returns an empty string or why the file could not be written.
std::string save_print_settings(GtkPrintSettings* settings, GtkPageSetup* page_setup,
                                const PosterOptions& poster);

}  // namespace tavolux::gtk
