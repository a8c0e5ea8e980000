// The yardstick for the program's start-up: a bare GTK window with a WebKitGTK view showing an
// empty dark page, and nothing else.
#include <webkit2/webkit2.h>

static const char page[] = "<!doctype html><html style=\"background:#1b1d21\"><body></body></html>";

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare web view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 940);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
