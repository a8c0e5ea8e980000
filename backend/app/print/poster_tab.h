#pragma once

#include <gtk/gtk.h>

#include "glib_ref.h"
#include "print/print_sheets.h"

namespace tavolux::gtk {

// The print dialog's "Poster" tab: fit the page on one sheet, or print it at actual size across
// sheets with an overlap and cut and glue marks; it counts the sheets for the chosen paper.
class PosterTab {
 public:
  PosterTab(const PrintPage& page, const PosterOptions& options) : page_(page), options_(options) {}

  // Builds the tab's widgets; the dialog owns them.
  GtkWidget* build();
  // The paper changed: counts the sheets again.
  void update(GtkPageSetup* setup);
  // The choices as the user left them; an overlap typed out of range keeps the last valid one.
  const PosterOptions& options() const { return options_; }

 private:
  static void on_mode(GtkToggleButton* button, gpointer self);
  static void on_overlap(GtkEditable* editable, gpointer self);
  static void on_marks(GtkToggleButton* button, gpointer self);
  static void on_shown(GtkWidget* box, gpointer self);
  void recount();

  const PrintPage& page_;
  PosterOptions options_;
  GObjectRef<GtkPageSetup> setup_;  // the paper chosen last
  GtkWidget* across_ = nullptr;
  GtkWidget* overlap_ = nullptr;
  GtkWidget* marks_ = nullptr;
  GtkWidget* count_ = nullptr;
  GtkWidget* problem_ = nullptr;
};

// The paper and its printable area, in millimetres, in the setup's orientation.
Sheet sheet_of(GtkPageSetup* setup);

}  // namespace tavolux::gtk
