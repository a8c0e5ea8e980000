/* A stand-in for the desktop portal's appearance setting, for the end-to-end tests.
 * Usage: e2e-fake-portal SCHEME  (0 no preference, 1 dark, 2 light). Owns
 * org.freedesktop.portal.Desktop on the session bus, answers Settings.ReadOne and Read, prints
 * "ready" once the name is owned, and on SIGUSR1 switches between dark and light and announces
 * it with SettingChanged. */
#include <glib-unix.h>
#include <stdio.h>
#include <stdlib.h>

#include "fake_bus_service.h"

static const gchar introspection[] =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "<property name='version' type='u' access='read'/>"
    "</interface></node>";

/* Set by main before the loop runs, then read and changed only in callbacks on that same loop, so
   no lock is needed. */
static guint32 scheme;
static GDBusConnection* bus;

static void on_call(GDBusConnection* connection, const gchar* sender, const gchar* path,
                    const gchar* interface, const gchar* method, GVariant* parameters,
                    GDBusMethodInvocation* invocation, gpointer user_data) {
  const gchar *namespace_, *key;
  g_variant_get(parameters, "(&s&s)", &namespace_, &key);
  /* g_strcmp0 gives nonzero for a difference, so a mismatch in either part ends in NotFound. */
  if (g_strcmp0(namespace_, "org.freedesktop.appearance") || g_strcmp0(key, "color-scheme")) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "no such setting");
    return;
  }
  GVariant* value = g_variant_new_uint32(scheme);
  /* Read answers with one variant more than ReadOne: for scheme 1, ReadOne gives a variant holding
     1, and Read a variant holding a variant holding 1. */
  if (g_str_equal(method, "Read")) value = g_variant_new_variant(value);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

static GVariant* on_get_property(GDBusConnection* connection, const gchar* sender,
                                 const gchar* path, const gchar* interface, const gchar* name,
                                 GError** error, gpointer user_data) {
  /* The name needs no check, since version is the only property declared in the introspection
     data. */
  return g_variant_new_uint32(2);
}

static gboolean on_switch(gpointer user_data) {
  /* Dark becomes light, and anything else becomes dark, so a start at 0 goes to 1, then 2, then 1.
     The value changes before the signal goes out, so a listener that reads the setting back gets
     the new one. */
  scheme = scheme == 1 ? 2 : 1;
  g_dbus_connection_emit_signal(bus, NULL, "/org/freedesktop/portal/desktop",
                                "org.freedesktop.portal.Settings", "SettingChanged",
                                g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                              g_variant_new_uint32(scheme)),
                                NULL);
  /* Sends the signal out before "switched" is printed, so whoever reads that line knows the
     announcement has left this process. */
  g_dbus_connection_flush_sync(bus, NULL, NULL);
  printf("switched %u\n", scheme);
  fflush(stdout);
  /* Keeps the handler installed for the next SIGUSR1. */
  return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s SCHEME\n", argv[0]);
    return 2;
  }
  scheme = (guint32)atoi(argv[1]);
  static const GDBusInterfaceVTable vtable = {on_call, on_get_property, NULL};
  bus = fake_bus_service_start("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                               introspection, &vtable);
  /* GLib runs on_switch from the main loop, not inside the signal handler, so it may use the bus
     and printf. It is installed before the loop can print "ready"; a SIGUSR1 arriving before this
     line would end the process. */
  g_unix_signal_add(SIGUSR1, on_switch, NULL);
  fake_bus_service_run();
  return 0;
}
