/*
 * Answers the page's requests on the program's own scheme, with either a compiled-in file or the
 * result of a command. on_request chooses by path: asset requests are answered at once, while a
 * command's body is first read asynchronously, parsed as JSON and handed to the command layer. A
 * PendingPost holds the request during that read, and dispatch then passes the reference on to the
 * reply. Each answer, errors included, goes out through respond, which adds the common headers.
 */
#include "asset_scheme.h"

#include <libsoup/soup.h>

#include <cstring>
#include <utility>

#include "app_config.h"
#include "glib_ref.h"
#include "main_thread.h"

namespace tavolux::gtk {

namespace {

// Sends the complete response and finishes the request, so it may run only once for a request. The
// stream holds its own reference to the body, which lets callers drop theirs on return.
void respond(WebKitURISchemeRequest* request, int status, const char* reason, GBytes* body,
             const char* type) {
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, type);
  // fetch() only sees the type when it is also among the headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "Content-Security-Policy", AssetScheme::security_policy());
  // The response takes ownership of the headers, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void respond_text(WebKitURISchemeRequest* request, int status, const char* reason,
                  const std::string& text) {
  // The bytes are copied, so the text may be a temporary.
  g_autoptr(GBytes) body = g_bytes_new(text.data(), text.size());
  respond(request, status, reason, body, "text/plain; charset=utf-8");
}

void respond_reply(WebKitURISchemeRequest* request, const Reply& reply) {
  if (reply.is_error()) {
    respond_text(request, 422, "Command Failed", reply.error_message());
  } else if (reply.is_bytes()) {
    const Bytes& raw = reply.raw();
    g_autoptr(GBytes) body = g_bytes_new(raw.data(), raw.size());
    respond(request, 200, "OK", body, "application/octet-stream");
  } else {
    // Invalid UTF-8, which a file name may contain, becomes the replacement character. With the
    // default handler dump would throw instead. The -1 keeps the output on one line.
    std::string text = reply.json().dump(-1, ' ', false, Json::error_handler_t::replace);
    g_autoptr(GBytes) body = g_bytes_new(text.data(), text.size());
    respond(request, 200, "OK", body, "application/json");
  }
}

// A command post whose body is still being read.
struct PendingPost {
  GObjectRef<WebKitURISchemeRequest> request;
  std::string command;
  CommandLayer* commands;
};

// Consumes the post's request unless the body is not JSON. In that case the error is answered here
// and the post still owns its reference.
void dispatch(PendingPost& post, GBytes* body) {
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(body, &size));
  // An empty body counts as {}, so a command without arguments needs none. With exceptions turned
  // off, a malformed body gives a discarded value, which is tested next.
  Json args = size == 0 ? Json::object() : Json::parse(data, data + size, nullptr, false);
  if (args.is_discarded()) {
    respond_text(post.request.get(), 400, "Bad Request",
                 "invalid command call: the body is not JSON");
    return;
  }
  // The reference travels with the one reply and is dropped on the main thread, where the
  // request was made, after answering it.
  WebKitURISchemeRequest* request = post.request.release();
  post.commands->call(post.command, args, [request](Reply reply) {
    // The reply may arrive on a pool thread, while WebKit objects belong to the main thread.
    run_on_main_thread([request, reply = std::move(reply)] {
      GObjectRef<WebKitURISchemeRequest> answered{request};
      respond_reply(answered.get(), reply);
    });
  });
}

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the pointer that run_command released, so the early return frees the post too.
  std::unique_ptr<PendingPost> post{static_cast<PendingPost*>(data)};
  // The splice's output stream, which run_command made for it.
  GObjectRef<GOutputStream> sink{G_OUTPUT_STREAM(source)};
  g_autoptr(GError) error = nullptr;
  g_output_stream_splice_finish(sink.get(), result, &error);
  if (error) {
    respond_text(post->request.get(), 400, "Bad Request",
                 std::string("read command body: ") + error->message);
    return;
  }
  // Stealing the bytes requires a closed stream, which the splice's CLOSE_TARGET flag has seen to.
  // The source is the same object as sink, which still holds it here.
  g_autoptr(GBytes) body = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(source));
  dispatch(*post, body);
}

bool ends_with(const std::string& text, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  // The length test keeps the start position from wrapping below zero when the text is shorter
  // than the suffix.
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

}  // namespace

const char* AssetScheme::security_policy() {
  return "default-src 'self'; "
         "script-src 'self' 'sha256-ebvBTrb+CrMtWDP9d6yL7uNE9ePdIFgNE+0U1NQBDzA='; "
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
  // Matching is case-sensitive and needs the dot: "a.png" gives image/png, but "A.PNG" falls
  // through to the generic type. ".mjs" needs its own entry because such a name does not end in
  // ".js".
  for (const auto& [extension, type] : kTypes) {
    if (ends_with(path, extension)) return type;
  }
  return "application/octet-stream";
}

void AssetScheme::attach(WebKitWebContext* context) {
  // The context keeps a bare pointer to this object with no destroy notification, so the object
  // must outlive any request the context can still deliver.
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
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. A path such as "/x/__command/y" is therefore treated as a page file.
  if (path.rfind(prefix, 0) == 0) {
    if (!method || std::strcmp(method, "POST") != 0) {
      respond_text(request, 405, "Method Not Allowed", "commands are posted");
      return;
    }
    // The result is null when the name holds a malformed escape. It then becomes an empty name, so
    // the command layer gives the answer rather than this method.
    g_autofree gchar* command = g_uri_unescape_string(path.c_str() + prefix.size(), nullptr);
    self->run_command(request, command ? command : "");
    return;
  }
  // The scheme's root stands for the start page, so "/" and an empty path both load index.html.
  self->serve_asset(request, path == "/" || path.empty() ? "/index.html" : path);
}

void AssetScheme::serve_asset(WebKitURISchemeRequest* request, const std::string& path) {
  // The path brings its own leading slash: "/index.html" gives
  // "/io/github/tavolux/Tavolux/page/index.html".
  std::string resource = kPageResourcePrefix + path;
  g_autoptr(GBytes) body =
      g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!body) {
    respond_text(request, 404, "Not Found", "no such page file: " + path);
    return;
  }
  respond(request, 200, "OK", body, content_type(path));
}

void AssetScheme::run_command(WebKitURISchemeRequest* request, const std::string& command) {
  // The handler's request is only borrowed, so an extra reference keeps it alive until the answer,
  // which may come long after this method returns.
  auto post = std::make_unique<PendingPost>(PendingPost{
      GObjectRef<WebKitURISchemeRequest>{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))}, command,
      &commands_});
  g_autoptr(GInputStream) body = webkit_uri_scheme_request_get_http_body(request);
  // A post without a body takes the same route as an empty one and so runs with {} as its
  // arguments. Nothing has to be read, so dispatch is called directly.
  if (!body) {
    g_autoptr(GBytes) empty = g_bytes_new(nullptr, 0);
    dispatch(*post, empty);
    return;
  }
  // Both are handed to on_body_read, which takes them over.
  GOutputStream* sink = g_memory_output_stream_new_resizable();
  // Reads the body without blocking the main loop. Closing the target at the end is what allows
  // on_body_read to take the bytes out of it.
  g_output_stream_splice_async(
      sink, body,
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                            G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr, on_body_read, post.release());
}

}  // namespace tavolux::gtk
