/*
 * Builds the poster tab and keeps its choices in step with the widgets. The toggle and entry
 * handlers write to options_, and a change of mode, overlap or paper goes on to recount, which
 * plans the sheets and shows their number. The paper arrives through update, from the print job or
 * when the tab is shown. The dialog owns the widgets, so count_ doubles as the sign that they
 * exist.
 */
#include "print/poster_tab.h"

#include <gtk/gtkunixprint.h>

#include <string>

namespace tavolux::gtk {
namespace {

// The limit is spelled out here while on_overlap tests max_poster_overlap_mm; change both
// together.
constexpr const char* overlap_problem = "Overlap must be between 0 and 30 mm.";

GtkWidget* labelled_row(const char* text, GtkWidget* field) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(row), gtk_label_new(text), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), field, FALSE, FALSE, 0);
  return row;
}

}  // namespace

// Margins are left out of the second size: upright A4 with 10 mm margins all round gives 210 x 297
// and 190 x 277.
Sheet sheet_of(GtkPageSetup* setup) {
  return {{gtk_page_setup_get_paper_width(setup, GTK_UNIT_MM),
           gtk_page_setup_get_paper_height(setup, GTK_UNIT_MM)},
          {gtk_page_setup_get_page_width(setup, GTK_UNIT_MM),
           gtk_page_setup_get_page_height(setup, GTK_UNIT_MM)}};
}

GtkWidget* PosterTab::build() {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  GtkWidget* fit = gtk_radio_button_new_with_label(nullptr, "Fit on one sheet");
  across_ = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(fit),
                                                        "Actual size across sheets");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(across_), options_.across_sheets);

  overlap_ = gtk_spin_button_new_with_range(0, max_poster_overlap_mm, 1);
  gtk_spin_button_set_digits(GTK_SPIN_BUTTON(overlap_), 1);
  // A value typed out of range is refused with a message, not clamped behind the user's back.
  gtk_spin_button_set_update_policy(GTK_SPIN_BUTTON(overlap_), GTK_UPDATE_IF_VALID);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(overlap_), options_.overlap_mm);
  marks_ = gtk_check_button_new_with_label("Cut and glue marks");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(marks_), options_.marks);
  count_ = gtk_label_new("");
  gtk_widget_set_halign(count_, GTK_ALIGN_START);
  problem_ = gtk_label_new(overlap_problem);
  gtk_widget_set_halign(problem_, GTK_ALIGN_START);
  // Without this, gtk_widget_show_all below would show the message before anything wrong was
  // typed.
  gtk_widget_set_no_show_all(problem_, TRUE);

  for (GtkWidget* child :
       {fit, across_, labelled_row("Overlap (mm)", overlap_), marks_, problem_, count_}) {
    gtk_box_pack_start(GTK_BOX(box), child, FALSE, FALSE, 0);
  }
  // Connected after the starting values are set, so filling the widgets runs no handler. The radio
  // buttons form a group, so across_ also toggles when the other one is picked.
  g_signal_connect(across_, "toggled", G_CALLBACK(on_mode), this);
  g_signal_connect(overlap_, "changed", G_CALLBACK(on_overlap), this);
  g_signal_connect(marks_, "toggled", G_CALLBACK(on_marks), this);
  // The dialog tells a custom tab of a new printer only; the paper may have changed on the Page
  // Setup tab meanwhile, so the count is taken again whenever the tab comes into view.
  g_signal_connect(box, "map", G_CALLBACK(on_shown), this);
  // The dialog's last tab is destroyed with it; nothing must reach this tab afterwards.
  g_signal_connect_swapped(box, "destroy",
                           G_CALLBACK(+[](PosterTab* tab) { tab->count_ = nullptr; }), this);
  recount();
  gtk_widget_show_all(box);
  return box;
}

// Keeps its own copy of the setup. It may be called before build, when recount returns at once and
// the stored paper waits for the count at the end of build.
void PosterTab::update(GtkPageSetup* setup) {
  setup_.reset(gtk_page_setup_copy(setup));
  recount();
}

void PosterTab::on_mode(GtkToggleButton* button, gpointer self) {
  auto* tab = static_cast<PosterTab*>(self);
  tab->options_.across_sheets = gtk_toggle_button_get_active(button);
  tab->recount();
}

void PosterTab::on_overlap(GtkEditable* editable, gpointer self) {
  auto* tab = static_cast<PosterTab*>(self);
  std::string text = gtk_entry_get_text(GTK_ENTRY(editable));
  // Accepts a decimal comma: "7,5" becomes "7.5", which g_ascii_strtod reads the same way in every
  // locale. Trailing text such as "7x" fails the end check below, and an empty entry is refused
  // too.
  for (char& c : text) c = c == ',' ? '.' : c;
  char* end = nullptr;
  double typed = g_ascii_strtod(text.c_str(), &end);
  bool valid = !text.empty() && end && *end == '\0' && typed >= 0 && typed <= max_poster_overlap_mm;
  gtk_widget_set_visible(tab->problem_, !valid);
  if (!valid) return;
  tab->options_.overlap_mm = typed;
  tab->recount();
}

void PosterTab::on_shown(GtkWidget* box, gpointer self) {
  GtkWidget* dialog = gtk_widget_get_toplevel(box);
  if (!GTK_IS_PRINT_UNIX_DIALOG(dialog)) return;
  static_cast<PosterTab*>(self)->update(
      gtk_print_unix_dialog_get_page_setup(GTK_PRINT_UNIX_DIALOG(dialog)));
}

void PosterTab::on_marks(GtkToggleButton* button, gpointer self) {
  static_cast<PosterTab*>(self)->options_.marks = gtk_toggle_button_get_active(button);
}

// Does nothing before build and after the box is destroyed, when count_ is null and the other
// widgets can't be used either. With no paper known yet the label is left empty.
void PosterTab::recount() {
  if (!count_) return;
  gtk_widget_set_sensitive(overlap_, options_.across_sheets);
  gtk_widget_set_sensitive(marks_, options_.across_sheets);
  if (!setup_) {
    gtk_label_set_text(GTK_LABEL(count_), "");
    return;
  }
  PosterPlan plan = plan_sheets(page_, sheet_of(setup_.get()), options_);
  const char* paper = gtk_paper_size_get_display_name(gtk_page_setup_get_paper_size(setup_.get()));
  gtk_label_set_text(GTK_LABEL(count_), sheet_count_text(plan.sheets.size(), paper).c_str());
}

}  // namespace tavolux::gtk
