#include "base/path_text.h"

#include <glib.h>

#include <memory>

namespace tavolux {

namespace {

using GlibText = std::unique_ptr<gchar, decltype(&g_free)>;

}  // namespace

std::string path_text(const std::filesystem::path& path) {
  // GLib counts a NUL byte as invalid, but it is valid UTF-8: keep it and mend what lies between.
  std::string text;
  std::string_view rest = path.native();
  for (;;) {
    std::string_view piece = rest.substr(0, rest.find('\0'));
    GlibText valid(g_utf8_make_valid(piece.data(), static_cast<gssize>(piece.size())), g_free);
    text += valid.get();
    if (piece.size() == rest.size()) return text;
    text += '\0';
    rest.remove_prefix(piece.size() + 1);
  }
}

std::optional<std::string> lower_case(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return std::nullopt;
  }
  GlibText lower(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), g_free);
  return std::string(lower.get());
}

std::optional<std::string> extension_of(const std::filesystem::path& path) {
  std::string name = path.filename().native();
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace tavolux
