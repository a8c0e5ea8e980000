#include "opener.h"

#include <gio/gio.h>

namespace tavolux::gtk {

bool is_openable_url(const std::string& url) {
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme) return false;
  std::string lower = scheme;
  g_free(scheme);
  for (auto& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  return lower == "http" || lower == "https" || lower == "mailto" || lower == "tel";
}

void open_url(const std::string& url, std::function<void(std::string)> done) {
  if (!is_openable_url(url)) {
    done("open url: only http, https, mailto and tel addresses are opened: " + url);
    return;
  }
  auto* owned = new std::function<void(std::string)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      url.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* answer = static_cast<std::function<void(std::string)>*>(data);
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*answer)({});
        } else {
          (*answer)(std::string("open url: ") + error->message);
          g_error_free(error);
        }
        delete answer;
      },
      owned);
}

}  // namespace tavolux::gtk
