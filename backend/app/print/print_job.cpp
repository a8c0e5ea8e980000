/*
 * Runs one print job from a composed page to its reply. print_composed_page creates a PrintJob,
 * whose start prepares the operation and either runs it or first looks for a lone printer. GTK
 * then calls back: the tab is built for the dialog, on_begin fixes the options and the sheet plan,
 * on_page_setup and on_draw work from that plan, and on_done leads to finish. finish saves the
 * settings after a successful print, replies, reports the close and schedules the job's deletion.
 */
#include "print/print_job.h"

#include <gtk/gtkunixprint.h>

#include <cmath>
#include <memory>
#include <optional>

#include "automation.h"
#include "glib_ref.h"
#include "print/poster_tab.h"
#include "print/print_settings_store.h"

namespace tavolux::gtk {
namespace {

// A page within this of a paper size is printed on that paper.
constexpr double paper_match_mm = 1;

// The paper the page is, in its orientation, when the page is a standard size.
GObjectRef<GtkPageSetup> setup_for_page(MmSize page) {
  GObjectRef<GtkPageSetup> found;
  GList* sizes = gtk_paper_size_get_paper_sizes(FALSE);
  // Stops at the first match. A 297 x 210 page matches A4 (210 x 297) only when turned, so it gets
  // A4 in landscape; a difference of exactly 1 mm is no match.
  for (GList* item = sizes; item && !found; item = item->next) {
    auto* paper = static_cast<GtkPaperSize*>(item->data);
    double width = gtk_paper_size_get_width(paper, GTK_UNIT_MM);
    double height = gtk_paper_size_get_height(paper, GTK_UNIT_MM);
    auto near = [](double a, double b) { return std::abs(a - b) < paper_match_mm; };
    bool upright = near(width, page.width) && near(height, page.height);
    bool turned = near(width, page.height) && near(height, page.width);
    if (!upright && !turned) continue;
    found.reset(gtk_page_setup_new());
    gtk_page_setup_set_paper_size_and_default_margins(found.get(), paper);
    gtk_page_setup_set_orientation(
        found.get(), upright ? GTK_PAGE_ORIENTATION_PORTRAIT : GTK_PAGE_ORIENTATION_LANDSCAPE);
  }
  g_list_free_full(sizes, reinterpret_cast<GDestroyNotify>(gtk_paper_size_free));
  return found;
}

// Lives on the heap and deletes itself after finish, since an asynchronous operation can outlast
// the call that started it. The GTK callbacks hold a plain pointer to it, so it must not be moved
// or deleted earlier.
class PrintJob {
 public:
  PrintJob(PrintPage page, std::function<void()> closed, ReplySink reply)
      : page_(std::move(page)),
        saved_(load_print_settings()),
        tab_(page_, saved_.poster),
        closed_(std::move(closed)),
        reply_(std::move(reply)) {}

  void start(GtkWindow* parent, const std::string& title) {
    parent_ = parent;
    GtkPrintOperation* op = operation_.get();
    gtk_print_operation_set_job_name(op, title.c_str());
    gtk_print_operation_set_unit(op, GTK_UNIT_MM);
    gtk_print_operation_set_use_full_page(op, FALSE);
    gtk_print_operation_set_embed_page_setup(op, TRUE);
    // gtk_print_operation_run may now return before printing ends, so the outcome is taken from
    // the "done" signal.
    gtk_print_operation_set_allow_async(op, TRUE);
    gtk_print_operation_set_custom_tab_label(op, "Poster");
    if (saved_.settings) gtk_print_operation_set_print_settings(op, saved_.settings.get());
    GObjectRef<GtkPageSetup> setup;
    // For a fitted page the page's own standard size wins over the saved paper. A poster starts
    // from the saved paper, as its sheets needn't match the page.
    if (!saved_.poster.across_sheets) setup = setup_for_page(page_size_mm(page_));
    if (!setup && saved_.page_setup) setup.reset(gtk_page_setup_copy(saved_.page_setup.get()));
    if (setup) gtk_print_operation_set_default_page_setup(op, setup.get());
    connect();
    export_file_ = print_export_file();
    // Exporting needs no printer and a saved one is already named in the settings, so both skip
    // the search.
    bool printer_known = saved_.settings && gtk_print_settings_get_printer(saved_.settings.get());
    if (!export_file_.empty() || printer_known) {
      run();
      return;
    }
    find_only_printer();
  }

 private:
  void connect() {
    GtkPrintOperation* op = operation_.get();
    g_signal_connect(op, "create-custom-widget",
                     G_CALLBACK(+[](GtkPrintOperation* op, PrintJob* job) {
                       // Counted for the paper preselected, until the dialog tells of another.
                       if (GtkPageSetup* setup = gtk_print_operation_get_default_page_setup(op)) {
                         job->tab_.update(setup);
                       }
                       return G_OBJECT(job->tab_.build());
                     }),
                     this);
    g_signal_connect(op, "update-custom-widget",
                     G_CALLBACK(+[](GtkPrintOperation*, GtkWidget*, GtkPageSetup* setup,
                                    GtkPrintSettings*, PrintJob* job) { job->tab_.update(setup); }),
                     this);
    g_signal_connect(op, "begin-print", G_CALLBACK(on_begin), this);
    g_signal_connect(op, "request-page-setup", G_CALLBACK(on_page_setup), this);
    g_signal_connect(op, "draw-page", G_CALLBACK(on_draw), this);
    g_signal_connect(op, "done", G_CALLBACK(on_done), this);
  }

  // With no printer installed the dialog lists only "Print to File" but selects nothing, so its
  // Print button stays grey: the only printer listed is chosen for the user.
  void find_only_printer() {
    // With the wait argument FALSE the listing may go on after this call. The second callback is
    // the destroy notify, which GTK calls when the listing ends; that is where the job runs,
    // whatever the number of printers found.
    gtk_enumerate_printers(
        +[](GtkPrinter* printer, gpointer data) -> gboolean {
          auto* job = static_cast<PrintJob*>(data);
          if (job->printers_++ == 0) job->only_printer_ = gtk_printer_get_name(printer);
          return FALSE;
        },
        this,
        +[](gpointer data) {
          auto* job = static_cast<PrintJob*>(data);
          if (job->printers_ == 1) {
            GtkPrintSettings* settings =
                gtk_print_operation_get_print_settings(job->operation_.get());
            // Working on a copy keeps the other saved settings and changes only the printer.
            g_autoptr(GtkPrintSettings) chosen =
                settings ? gtk_print_settings_copy(settings) : gtk_print_settings_new();
            gtk_print_settings_set_printer(chosen, job->only_printer_.c_str());
            gtk_print_operation_set_print_settings(job->operation_.get(), chosen);
          }
          job->run();
        },
        FALSE);
  }

  void run() {
    GtkPrintOperationAction action = GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG;
    if (!export_file_.empty()) {
      action = GTK_PRINT_OPERATION_ACTION_EXPORT;
      gtk_print_operation_set_export_filename(operation_.get(), export_file_.c_str());
    }
    g_autoptr(GError) error = nullptr;
    GtkPrintOperationResult result =
        gtk_print_operation_run(operation_.get(), action, parent_, &error);
    // A failure may be returned here without a "done" signal; done_ keeps one that was already
    // reported from being answered twice.
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR && !done_) {
      finish(result, error ? error->message : "the print system failed");
    }
  }

  // Freezes what the user chose: the plan, the drawing and the saved settings all use these
  // copies. The page count must be set here, before GTK asks for sheets; a plan of 6 sheets is
  // drawn as numbers 0 to 5.
  static void on_begin(GtkPrintOperation* op, GtkPrintContext* context, PrintJob* job) {
    job->options_ = job->tab_.options();
    GtkPageSetup* setup = gtk_print_context_get_page_setup(context);
    job->chosen_setup_.reset(gtk_page_setup_copy(setup));
    job->plan_ = plan_sheets(job->page_, sheet_of(setup), job->options_);
    gtk_print_operation_set_n_pages(op, static_cast<int>(job->plan_.sheets.size()));
  }

  // Turned sheets print on the paper turned a quarter.
  static void on_page_setup(GtkPrintOperation*, GtkPrintContext*, int, GtkPageSetup* setup,
                            PrintJob* job) {
    // chosen_setup_ is a separate copy, so this turn isn't saved as the user's choice.
    if (!job->plan_.turned) return;
    bool portrait = gtk_page_setup_get_orientation(setup) == GTK_PAGE_ORIENTATION_PORTRAIT;
    gtk_page_setup_set_orientation(
        setup, portrait ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
  }

  static void on_draw(GtkPrintOperation*, GtkPrintContext* context, int sheet, PrintJob* job) {
    cairo_t* cr = gtk_print_context_get_cairo_context(context);
    // The number of sheets decides here, not the chosen mode. Width and height are in millimetres
    // because of the unit set in start, and cover only the printable area.
    if (job->plan_.sheets.size() == 1) {
      draw_fitted_page(
          cr, job->page_,
          {gtk_print_context_get_width(context), gtk_print_context_get_height(context)});
      return;
    }
    const PosterSheet& drawn = job->plan_.sheets.at(static_cast<std::size_t>(sheet));
    draw_poster_sheet(cr, job->page_, job->plan_, drawn, job->options_.marks);
  }

  static void on_done(GtkPrintOperation* op, GtkPrintOperationResult result, PrintJob* job) {
    std::string message;
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
      g_autoptr(GError) error = nullptr;
      gtk_print_operation_get_error(op, &error);
      message = error ? error->message : "the print system failed";
    }
    job->finish(result, message);
  }

  // An applied job is answered with its sheet count, a failed one with the error text and a
  // cancelled one with null. A failure to save the settings is only logged and doesn't change the
  // reply.
  void finish(GtkPrintOperationResult result, const std::string& error) {
    done_ = true;
    if (result == GTK_PRINT_OPERATION_RESULT_APPLY) {
      std::string problem = save_print_settings(
          gtk_print_operation_get_print_settings(operation_.get()), chosen_setup_.get(), options_);
      if (!problem.empty()) g_warning("print settings not saved: %s", problem.c_str());
      reply_(Reply::value(Json{{"sheets", plan_.sheets.size()}}));
    } else if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
      reply_(Reply::error(error));
    } else {
      reply_(Reply::value(nullptr));
    }
    closed_();
    // The operation is still emitting; the job and its page go once it has returned.
    g_idle_add(
        +[](gpointer data) -> gboolean {
          delete static_cast<PrintJob*>(data);
          return G_SOURCE_REMOVE;
        },
        this);
  }

  // Must stay declared before tab_, which keeps a reference to it; saved_ must come before tab_
  // too, as it supplies the starting options. Members are built in this order.
  PrintPage page_;
  SavedPrint saved_;
  PosterTab tab_;
  PosterOptions options_;
  PosterPlan plan_;
  GObjectRef<GtkPrintOperation> operation_{gtk_print_operation_new()};
  GObjectRef<GtkPageSetup> chosen_setup_;
  GtkWindow* parent_ = nullptr;
  std::string export_file_;
  int printers_ = 0;
  std::string only_printer_;
  bool done_ = false;
  std::function<void()> closed_;
  ReplySink reply_;
};

}  // namespace

void print_composed_page(GtkWindow* parent, const std::string& title, std::optional<PrintPage> page,
                         std::function<void()> closed, ReplySink reply) {
  // Even with nothing to print the caller gets both calls, the reply first and then closed, in the
  // same order as in finish.
  if (!page) {
    reply(Reply::error("nothing to print: the page was not drawn for printing"));
    closed();
    return;
  }
  auto* job = new PrintJob(std::move(*page), std::move(closed), std::move(reply));
  job->start(parent, title);
}

}  // namespace tavolux::gtk
