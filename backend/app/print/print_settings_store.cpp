/*
 * Keeps the print dialog's last choices in one key file under the user's config folder. Loading
 * starts from the defaults and replaces them part by part, so an absent entry costs only that
 * entry. Saving builds a new key file from what it is given and writes it over the old one.
 */
#include "print/print_settings_store.h"

namespace tavolux::gtk {
namespace {

constexpr const char* poster_group = "Poster";

}  // namespace

std::string print_settings_path() {
  g_autofree char* path =
      g_build_filename(g_get_user_config_dir(), "tavolux", "print-settings.ini", nullptr);
  return path;
}

SavedPrint load_print_settings() {
  SavedPrint saved;
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (!g_key_file_load_from_file(file, print_settings_path().c_str(), G_KEY_FILE_NONE, nullptr)) {
    return saved;
  }
  saved.settings.reset(gtk_print_settings_new_from_key_file(file, nullptr, nullptr));
  saved.page_setup.reset(gtk_page_setup_new_from_key_file(file, nullptr, nullptr));
  // Key files read numbers without the locale, so "10.5" is read as written everywhere.
  g_autoptr(GError) missing = nullptr;
  // GLib wants `missing` null before each read, hence the clearing in between; an absent key sets
  // it and leaves the default standing.
  bool across = g_key_file_get_boolean(file, poster_group, "across-sheets", &missing);
  if (!missing) saved.poster.across_sheets = across;
  g_clear_error(&missing);
  double overlap = g_key_file_get_double(file, poster_group, "overlap-mm", &missing);
  // An overlap out of range is dropped in favour of the default, not clamped: -1 leaves
  // `overlap_mm` as it was.
  if (!missing && overlap >= 0 && overlap <= max_poster_overlap_mm) {
    saved.poster.overlap_mm = overlap;
  }
  g_clear_error(&missing);
  bool marks = g_key_file_get_boolean(file, poster_group, "marks", &missing);
  if (!missing) saved.poster.marks = marks;
  return saved;
}

std::string save_print_settings(GtkPrintSettings* settings, GtkPageSetup* page_setup,
                                const PosterOptions& poster) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (settings) gtk_print_settings_to_key_file(settings, file, nullptr);
  if (page_setup) gtk_page_setup_to_key_file(page_setup, file, nullptr);
  g_key_file_set_boolean(file, poster_group, "across-sheets", poster.across_sheets);
  g_key_file_set_double(file, poster_group, "overlap-mm", poster.overlap_mm);
  g_key_file_set_boolean(file, poster_group, "marks", poster.marks);
  std::string path = print_settings_path();
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  // Saving the key file does not create folders, so a first save needs this; 0700 keeps the folder
  // to its owner.
  g_mkdir_with_parents(folder, 0700);
  g_autoptr(GError) error = nullptr;
  if (!g_key_file_save_to_file(file, path.c_str(), &error)) return error->message;
  return {};
}

}  // namespace tavolux::gtk
