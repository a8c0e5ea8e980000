/* A window that other programs' files can be dragged from, for the end-to-end tests.
 * Usage: e2e-drag-source X Y PATH...  Shows a 160 x 160 window at X,Y whose drag carries the
 * file: URIs of PATH..., prints "ready" once it is on screen and "dragged" after each drag. */
#include <gtk/gtk.h>
#include <stdio.h>

static gchar **uris;

static void on_drag_data_get(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data,
                             guint info, guint time, gpointer user_data) {
  gtk_selection_data_set_uris(data, uris);
}

static void on_drag_end(GtkWidget *widget, GdkDragContext *context, gpointer user_data) {
  printf("dragged\n");
  fflush(stdout);
}

static gboolean on_mapped(GtkWidget *widget, GdkEvent *event, gpointer user_data) {
  printf("ready\n");
  fflush(stdout);
  return FALSE;
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s X Y PATH...\n", argv[0]);
    return 2;
  }
  gtk_init(NULL, NULL);
  uris = g_new0(gchar *, argc - 2);
  for (int i = 3; i < argc; ++i) {
    uris[i - 3] = g_filename_to_uri(argv[i], NULL, NULL);
    if (!uris[i - 3]) {
      fprintf(stderr, "not an absolute path: %s\n", argv[i]);
      return 2;
    }
  }

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "e2e drag source");
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
  gtk_window_move(GTK_WINDOW(window), atoi(argv[1]), atoi(argv[2]));
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(window), box);

  GtkTargetList *targets = gtk_target_list_new(NULL, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
  gtk_drag_source_set_target_list(box, targets);
  gtk_target_list_unref(targets);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
