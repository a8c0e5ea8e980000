/* A stand-in for the desktop's file manager, for the end-to-end tests. Owns
 * org.freedesktop.FileManager1 on the session bus, prints "ready" once the name is owned, and
 * prints "show URI STARTUP_ID" for each item of every ShowItems call. */
#include <stdio.h>

#include "fake_bus_service.h"

static const gchar introspection[] =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

static void on_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                    const gchar* interface, const gchar* method, GVariant* parameters,
                    GDBusMethodInvocation* invocation, gpointer user_data) {
  GVariantIter* uris;
  const gchar *startup_id, *uri;
  g_variant_get(parameters, "(as&s)", &uris, &startup_id);
  while (g_variant_iter_next(uris, "&s", &uri)) printf("show %s %s\n", uri, startup_id);
  fflush(stdout);
  g_variant_iter_free(uris);
  g_dbus_method_invocation_return_value(invocation, NULL);
}

int main(void) {
  static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL};
  fake_bus_service_start("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         introspection, &vtable);
  fake_bus_service_run();
  return 0;
}
