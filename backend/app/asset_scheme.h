#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "commands/command_layer.h"

namespace tavolux::gtk {

// The program's own URL scheme: serves the page's compiled-in files, and runs commands posted to
// /__command/NAME (the body is the JSON arguments), which is how replies made of bytes reach the
// page. A failed command answers 422 with its message as plain text.
class AssetScheme {
 public:
  explicit AssetScheme(CommandLayer& commands) : commands_(commands) {}

  // Registers the scheme as secure and CORS-enabled: module scripts, module workers and fetch
  // work there (a "local" scheme would block modules).
  void attach(WebKitWebContext* context);

  // The page's Content-Security-Policy, sent with every response so that it also covers the
  // workers; the same as in ui/index.html. The one inline script (the start-up error screen) is
  // allowed by its hash.
  static const char* security_policy();

  // Content type for a file name, by its extension.
  static const char* content_type(const std::string& path);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer data);
  void serve_asset(WebKitURISchemeRequest* request, const std::string& path);
  void run_command(WebKitURISchemeRequest* request, const std::string& command);

  CommandLayer& commands_;
};

}  // namespace tavolux::gtk
