/*
 * Puts one object on the session bus, claims a name for it and serves calls from a main loop. The
 * object is registered before the name is requested, so whoever sees the name can already call it.
 * The name callbacks are dispatched by the loop, so "ready" appears only after
 * fake_bus_service_run starts.
 */
#include "fake_bus_service.h"

#include <stdio.h>
#include <stdlib.h>

static void on_name(GDBusConnection* connection, const gchar* name, gpointer user_data) {
  printf("ready\n");
  /* Output to a pipe is buffered, so a waiting reader would not see the line without this. */
  fflush(stdout);
}

static void on_name_lost(GDBusConnection* connection, const gchar* name, gpointer user_data) {
  fprintf(stderr, "could not own %s\n", name);
  exit(1);
}

GDBusConnection* fake_bus_service_start(const gchar* name, const gchar* object_path,
                                        const gchar* introspection,
                                        const GDBusInterfaceVTable* vtable) {
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!bus) {
    fprintf(stderr, "no session bus: %s\n", error->message);
    exit(1);
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, &error);
  if (!node || !g_dbus_connection_register_object(bus, object_path, node->interfaces[0], vtable,
                                                  NULL, NULL, &error)) {
    fprintf(stderr, "could not serve %s: %s\n", object_path, error->message);
    exit(1);
  }
  g_bus_own_name_on_connection(bus, name, G_BUS_NAME_OWNER_FLAGS_NONE, on_name, on_name_lost, NULL,
                               NULL);
  return bus;
}

void fake_bus_service_run(void) {
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
}
