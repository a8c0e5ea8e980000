#pragma once

#include <functional>
#include <string>

namespace tavolux::gtk {

// True for the addresses the program hands to the desktop: http, https, mailto and tel.
bool is_openable_url(const std::string& url);

// A mailto address with only its subject and body fields kept: some mail programs honour others
// such as "attach=", which would let a link attach the user's files. Other addresses pass as given.
std::string without_unsafe_mail_fields(const std::string& url);

// Opens `url` with the desktop's default handler (mailto addresses without unsafe fields); `done`
// gets an error text, empty on success.
void open_url(const std::string& url, std::function<void(std::string)> done);

}  // namespace tavolux::gtk
