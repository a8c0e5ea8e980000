/* What the stand-ins for desktop services on the session bus share: one object with one interface
 * under a well-known name, "ready" on standard output once the name is owned, exit status 1 when
 * it cannot be. */
#pragma once

#include <gio/gio.h>

/* Registers `vtable` for the first interface of `introspection` at `object_path` and asks for
 * `name`; returns the session bus, or exits with a message when it cannot. */
GDBusConnection* fake_bus_service_start(const gchar* name, const gchar* object_path,
                                        const gchar* introspection,
                                        const GDBusInterfaceVTable* vtable);

/* Serves calls until the process is stopped. */
void fake_bus_service_run(void);
