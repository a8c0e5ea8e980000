/* A stand-in for the desktop portal's appearance setting, for the end-to-end tests.
 * Usage: e2e-fake-portal SCHEME  (0 no preference, 1 dark, 2 light). Owns
 * org.freedesktop.portal.Desktop on the session bus, answers Settings.ReadOne and Read, prints
 * "ready" once the name is owned, and on SIGUSR1 switches between dark and light and announces
 * it with SettingChanged. */
#include <gio/gio.h>
#include <glib-unix.h>
#include <stdio.h>
#include <stdlib.h>

static const gchar introspection[] =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "<property name='version' type='u' access='read'/>"
    "</interface></node>";

static guint32 scheme;
static GDBusConnection *bus;

static void on_call(GDBusConnection *connection, const gchar *sender, const gchar *path,
                    const gchar *interface, const gchar *method, GVariant *parameters,
                    GDBusMethodInvocation *invocation, gpointer user_data) {
  const gchar *namespace_, *key;
  g_variant_get(parameters, "(&s&s)", &namespace_, &key);
  if (g_strcmp0(namespace_, "org.freedesktop.appearance") || g_strcmp0(key, "color-scheme")) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "no such setting");
    return;
  }
  GVariant *value = g_variant_new_uint32(scheme);
  if (g_str_equal(method, "Read")) value = g_variant_new_variant(value);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

static GVariant *on_get_property(GDBusConnection *connection, const gchar *sender,
                                 const gchar *path, const gchar *interface, const gchar *name,
                                 GError **error, gpointer user_data) {
  return g_variant_new_uint32(2);
}

static gboolean on_switch(gpointer user_data) {
  scheme = scheme == 1 ? 2 : 1;
  g_dbus_connection_emit_signal(bus, NULL, "/org/freedesktop/portal/desktop",
                                "org.freedesktop.portal.Settings", "SettingChanged",
                                g_variant_new("(ssv)", "org.freedesktop.appearance",
                                              "color-scheme", g_variant_new_uint32(scheme)),
                                NULL);
  g_dbus_connection_flush_sync(bus, NULL, NULL);
  printf("switched %u\n", scheme);
  fflush(stdout);
  return G_SOURCE_CONTINUE;
}

static void on_name(GDBusConnection *connection, const gchar *name, gpointer user_data) {
  printf("ready\n");
  fflush(stdout);
}

static void on_name_lost(GDBusConnection *connection, const gchar *name, gpointer user_data) {
  fprintf(stderr, "could not own %s\n", name);
  exit(1);
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s SCHEME\n", argv[0]);
    return 2;
  }
  scheme = (guint32)atoi(argv[1]);
  GError *error = NULL;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!bus) {
    fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(introspection, NULL);
  static const GDBusInterfaceVTable vtable = {on_call, on_get_property, NULL};
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0],
                                    &vtable, NULL, NULL, &error);
  g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE,
                               on_name, on_name_lost, NULL, NULL);
  g_unix_signal_add(SIGUSR1, on_switch, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
