/*
 * Passes a web, mail or phone address to the desktop's default handler. open_url first checks the
 * scheme with is_openable_url, then trims mail links, and only then starts the asynchronous
 * launch. A refusal is answered before open_url returns; the result of a launch arrives later, in
 * the callback.
 */
#include "opener.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>

namespace tavolux::gtk {

bool is_openable_url(const std::string& url) {
  g_autofree gchar* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme) return false;
  std::string lower = scheme;
  for (auto& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  return lower == "http" || lower == "https" || lower == "mailto" || lower == "tel";
}

// Rebuilds the query with only the subject and body fields, in their order and original spelling:
// mailto:x?cc=y&Subject=Hi&body=Yo becomes mailto:x?Subject=Hi&body=Yo. Other schemes and links
// without a query come back unchanged.
std::string without_unsafe_mail_fields(const std::string& url) {
  auto lower_prefix = url.substr(0, 7);
  for (auto& c : lower_prefix) c = static_cast<char>(g_ascii_tolower(c));
  auto query = url.find('?');
  if (lower_prefix != "mailto:" || query == std::string::npos) return url;
  std::string kept = url.substr(0, query);
  char separator = '?';
  for (std::size_t start = query + 1; start <= url.size();) {
    std::size_t end = std::min(url.find('&', start), url.size());
    std::string field = url.substr(start, end - start);
    // The name as a mail program reads it: percent escapes decoded, any letter case.
    g_autofree gchar* name =
        g_uri_unescape_string(field.substr(0, field.find('=')).c_str(), nullptr);
    // A name with a malformed escape unescapes to null and is dropped like an unknown field.
    std::string lower = name ? name : "";
    for (auto& c : lower) c = static_cast<char>(g_ascii_tolower(c));
    if (lower == "subject" || lower == "body") {
      kept += separator + field;
      separator = '&';
    }
    start = end + 1;
  }
  return kept;
}

void open_url(const std::string& url, std::function<void(std::string)> done) {
  if (!is_openable_url(url)) {
    done("open url: only http, https, mailto and tel addresses are opened: " + url);
    return;
  }
  std::string safe_url = without_unsafe_mail_fields(url);
  // GLib carries only a pointer, so the callback is moved to the heap; the unique_ptr frees it
  // once it has answered.
  auto* owned = new std::function<void(std::string)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      safe_url.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(std::string)>> answer{
            static_cast<std::function<void(std::string)>*>(data)};
        g_autoptr(GError) error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          (*answer)({});
        } else {
          (*answer)(std::string("open url: ") + error->message);
        }
      },
      owned);
}

}  // namespace tavolux::gtk
