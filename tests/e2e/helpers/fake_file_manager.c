/* A stand-in for the desktop's file manager, for the end-to-end tests. Owns
 * org.freedesktop.FileManager1 on the session bus, prints "ready" once the name is owned, and
 * prints "show URI STARTUP_ID" for each item of every ShowItems call. */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

static const gchar introspection[] =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

static void on_call(GDBusConnection *connection, const gchar *sender, const gchar *path,
                    const gchar *interface, const gchar *method, GVariant *parameters,
                    GDBusMethodInvocation *invocation, gpointer user_data) {
  GVariantIter *uris;
  const gchar *startup_id, *uri;
  g_variant_get(parameters, "(as&s)", &uris, &startup_id);
  while (g_variant_iter_next(uris, "&s", &uri)) printf("show %s %s\n", uri, startup_id);
  fflush(stdout);
  g_variant_iter_free(uris);
  g_dbus_method_invocation_return_value(invocation, NULL);
}

static void on_name(GDBusConnection *connection, const gchar *name, gpointer user_data) {
  printf("ready\n");
  fflush(stdout);
}

static void on_name_lost(GDBusConnection *connection, const gchar *name, gpointer user_data) {
  fprintf(stderr, "could not own %s\n", name);
  exit(1);
}

int main(void) {
  GError *error = NULL;
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!bus) {
    fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(introspection, NULL);
  static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL};
  g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", node->interfaces[0],
                                    &vtable, NULL, NULL, &error);
  g_bus_own_name_on_connection(bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                               on_name, on_name_lost, NULL, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
