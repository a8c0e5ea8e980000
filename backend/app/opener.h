#pragma once

#include <functional>
#include <string>

namespace tavolux::gtk {

// True for the addresses the program hands to the desktop: http, https, mailto and tel.
bool is_openable_url(const std::string& url);

// Opens `url` with the desktop's default handler; `done` gets an error text, empty on success.
void open_url(const std::string& url, std::function<void(std::string)> done);

}  // namespace tavolux::gtk
