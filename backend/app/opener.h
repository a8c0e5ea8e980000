#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace tavolux::gtk {

// True for the addresses the program hands to the desktop: http, https, mailto and tel.
bool is_openable_url(const std::string& url);

// Opens `url` with the desktop's default handler; `done` gets an error text, empty on success.
void open_url(const std::string& url, std::function<void(std::string)> done);

// The page script that sends link clicks meant for a browser (target "_blank", or Ctrl or Shift
// held) to the desktop instead of navigating the window.
void install_link_opener(WebKitUserContentManager* content);

}  // namespace tavolux::gtk
