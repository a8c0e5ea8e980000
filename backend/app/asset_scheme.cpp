#include "asset_scheme.h"

#include <libsoup/soup.h>

#include <cstring>
#include <utility>

#include "app_config.h"
#include "main_thread.h"

namespace tavolux::gtk {

namespace {

void respond(WebKitURISchemeRequest* request, int status, const char* reason, GBytes* body,
             const char* type) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, type);
  // fetch() only sees the type when it is also among the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Security-Policy", AssetScheme::security_policy());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void respond_text(WebKitURISchemeRequest* request, int status, const char* reason,
                  const std::string& text) {
  GBytes* body = g_bytes_new(text.data(), text.size());
  respond(request, status, reason, body, "text/plain; charset=utf-8");
  g_bytes_unref(body);
}

void respond_reply(WebKitURISchemeRequest* request, const Reply& reply) {
  if (reply.is_error()) {
    respond_text(request, 422, "Command Failed", reply.error_message());
  } else if (reply.is_bytes()) {
    const Bytes& raw = reply.raw();
    GBytes* body = g_bytes_new(raw.data(), raw.size());
    respond(request, 200, "OK", body, "application/octet-stream");
    g_bytes_unref(body);
  } else {
    std::string text = reply.json().dump(-1, ' ', false, Json::error_handler_t::replace);
    GBytes* body = g_bytes_new(text.data(), text.size());
    respond(request, 200, "OK", body, "application/json");
    g_bytes_unref(body);
  }
}

// A command post whose body is still being read.
struct PendingPost {
  WebKitURISchemeRequest* request;
  std::string command;
  CommandLayer* commands;
};

void dispatch(PendingPost* post, GBytes* body) {
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(body, &size));
  Json args = size == 0 ? Json::object() : Json::parse(data, data + size, nullptr, false);
  WebKitURISchemeRequest* request = post->request;
  if (args.is_discarded()) {
    respond_text(request, 400, "Bad Request", "invalid command call: the body is not JSON");
    g_object_unref(request);
    return;
  }
  post->commands->call(post->command, args, [request](Reply reply) {
    run_on_main_thread([request, reply = std::move(reply)] {
      respond_reply(request, reply);
      g_object_unref(request);
    });
  });
}

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* post = static_cast<PendingPost*>(data);
  GError* error = nullptr;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &error);
  if (error) {
    respond_text(post->request, 400, "Bad Request",
                 std::string("read command body: ") + error->message);
    g_error_free(error);
    g_object_unref(post->request);
  } else {
    GBytes* body = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(source));
    dispatch(post, body);
    g_bytes_unref(body);
  }
  g_object_unref(source);
  delete post;
}

bool ends_with(const std::string& text, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

}  // namespace

const char* AssetScheme::security_policy() {
  return "default-src 'self'; "
         "script-src 'self' 'sha256-nk+DMhYmNT3FrB98MOI02J0Pnqt/cYrDc5WT8lICXjY='; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; "
         "font-src 'self' data:; "
         "connect-src 'self'; "
         "worker-src 'self' blob:; "
         "object-src 'none'; "
         "base-uri 'none'; "
         "form-action 'none'";
}

const char* AssetScheme::content_type(const std::string& path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".wasm", "application/wasm"},
      {".onnx", "application/octet-stream"},
  };
  for (const auto& [extension, type] : kTypes) {
    if (ends_with(path, extension)) return type;
  }
  return "application/octet-stream";
}

void AssetScheme::attach(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, &AssetScheme::on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void AssetScheme::on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<AssetScheme*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  std::string prefix = kCommandPathPrefix;
  if (path.rfind(prefix, 0) == 0) {
    if (!method || std::strcmp(method, "POST") != 0) {
      respond_text(request, 405, "Method Not Allowed", "commands are posted");
      return;
    }
    gchar* command = g_uri_unescape_string(path.c_str() + prefix.size(), nullptr);
    self->run_command(request, command ? command : "");
    g_free(command);
    return;
  }
  self->serve_asset(request, path == "/" || path.empty() ? "/index.html" : path);
}

void AssetScheme::serve_asset(WebKitURISchemeRequest* request, const std::string& path) {
  std::string resource = kPageResourcePrefix + path;
  GBytes* body = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!body) {
    respond_text(request, 404, "Not Found", "no such page file: " + path);
    return;
  }
  respond(request, 200, "OK", body, content_type(path));
  g_bytes_unref(body);
}

void AssetScheme::run_command(WebKitURISchemeRequest* request, const std::string& command) {
  auto* post =
      new PendingPost{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), command, &commands_};
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) {
    GBytes* empty = g_bytes_new(nullptr, 0);
    dispatch(post, empty);
    g_bytes_unref(empty);
    delete post;
    return;
  }
  GOutputStream* sink = g_memory_output_stream_new_resizable();
  g_output_stream_splice_async(
      sink, body,
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                            G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr, on_body_read, post);
  g_object_unref(body);
}

}  // namespace tavolux::gtk
