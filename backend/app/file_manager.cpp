/*
 * Shows a file through the session bus, falling back to opening its folder. One heap-allocated
 * Request passes through the chain of callbacks: each takes it into a unique_ptr and either calls
 * `done` or releases it to the next asynchronous call, so it has one owner at a time. Failure to
 * get the bus or a reply leads to open_folder, whose callback gives the final result.
 */
#include "file_manager.h"

#include <gio/gio.h>

#include <memory>

namespace tavolux::gtk {

namespace {

constexpr const char* kFileManager = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
// A file manager that is running answers at once; one that the bus starts needs a moment more.
// Without any, the folder opens instead after this wait at most.
constexpr int kTimeoutMs = 3000;

struct Request {
  std::string file_uri;
  std::string folder_uri;
  std::function<void(std::string)> done;
};

std::string uri_of(GFile* file) {
  g_autofree gchar* uri = g_file_get_uri(file);
  return uri;
}

void on_folder_opened(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    request->done({});
  } else {
    request->done(std::string("show in folder: ") + error->message);
  }
}

void open_folder(std::unique_ptr<Request> request) {
  // Copied first because the order of arguments is unspecified: release() could empty `request`
  // before its string was read.
  std::string folder = request->folder_uri;
  g_app_info_launch_default_for_uri_async(folder.c_str(), nullptr, nullptr, on_folder_opened,
                                          request.release());
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  // No reply covers a missing service, a refusal and the timeout alike; their error text is
  // dropped, since the fallback reports its own result.
  if (reply) {
    request->done({});
  } else {
    open_folder(std::move(request));
  }
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, nullptr);
  if (!bus) {
    open_folder(std::move(request));
    return;
  }
  // `^as` reads up to the closing null and copies the strings into the message.
  const gchar* uris[] = {request->file_uri.c_str(), nullptr};
  g_dbus_connection_call(bus, kFileManager, kFileManagerPath, kFileManager, "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kTimeoutMs, nullptr, on_shown, request.release());
}

}  // namespace

void show_in_folder(const std::string& path, std::function<void(std::string)> done) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autoptr(GFile) parent = g_file_get_parent(file);
  auto request = std::make_unique<Request>(
      Request{uri_of(file), uri_of(parent ? parent : file), std::move(done)});
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, request.release());
}

}  // namespace tavolux::gtk
