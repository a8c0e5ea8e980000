#include "base/path_text.h"

#include <glib.h>

#include <memory>
#include <string>

namespace tavolux {

namespace {

using GlibText = std::unique_ptr<gchar, decltype(&g_free)>;

bool is_cased(gunichar c) {
  return g_unichar_isupper(c) || g_unichar_islower(c) || g_unichar_istitle(c);
}

// Unicode's Case_Ignorable: marks, format characters, modifiers, and the few punctuation marks
// that may sit inside a word.
bool is_case_ignorable(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_FORMAT:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_MODIFIER_SYMBOL:
      return true;
    default:
      break;
  }
  switch (c) {
    case 0x0027:
    case 0x002E:
    case 0x003A:
    case 0x00B7:
    case 0x0387:
    case 0x055F:
    case 0x05F4:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0x2027:
    case 0xFE13:
    case 0xFE52:
    case 0xFE55:
    case 0xFF07:
    case 0xFF0E:
    case 0xFF1A:
      return true;
    default:
      return false;
  }
}

// Capital sigma ends a word when a cased letter comes before it and none after it, skipping
// case-ignorable characters both ways.
bool ends_word(const std::u32string& text, std::size_t at) {
  auto before = at;
  while (before > 0 && is_case_ignorable(text[before - 1])) --before;
  if (before == 0 || !is_cased(text[before - 1])) return false;
  auto after = at + 1;
  while (after < text.size() && is_case_ignorable(text[after])) ++after;
  return after == text.size() || !is_cased(text[after]);
}

void append_utf8(gunichar c, std::string& out) {
  char bytes[6];
  out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
}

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
  // Unicode's default mapping, as JavaScript's toLowerCase does it: never the locale's (a Turkish
  // locale would make "I" a dotless "ı"), with the two mappings that are not one to one.
  std::u32string code_points;
  for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at))
    code_points.push_back(g_utf8_get_char(at));
  std::string lower;
  lower.reserve(text.size());
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    gunichar c = code_points[i];
    if (c == 0x0130) {  // capital I with dot above: "i" and a combining dot
      lower += "i\u0307";
    } else if (c == 0x03A3) {
      append_utf8(ends_word(code_points, i) ? 0x03C2 : 0x03C3, lower);
    } else {
      append_utf8(g_unichar_tolower(c), lower);
    }
  }
  return lower;
}

std::optional<std::string> extension_of(const std::filesystem::path& path) {
  std::string name = path.filename().native();
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace tavolux
