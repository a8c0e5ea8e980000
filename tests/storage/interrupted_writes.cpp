#include "interrupted_writes.h"

namespace tavolux::test {

namespace {

// About 4 MB of text that compresses poorly, different in each variant; made once, so that the
// writer spends its time writing.
const std::string& text_of(int variant) {
  static const std::string first = [] {
    std::string text;
    unsigned state = 12345u;
    while (text.size() < (4u << 20)) {
      state = state * 1103515245u + 12345u;
      text += static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
  }();
  static const std::string second = "variant 1: " + first;
  return variant == 0 ? first : second;
}

}  // namespace

Json interrupted_write_args(const std::string& command, const std::string& target, int variant) {
  const std::string& text = text_of(variant);
  if (command == "save_text") return {{"path", target}, {"contents", text}};
  if (command == "write_autosave") return {{"contents", text}};
  Json spec = {{"width", 3000},
               {"height", 2000},
               {"background", variant == 0 ? "#336699" : "#993366"},
               {"dpi", 300},
               {"cells", Json::array()}};
  return {{"spec", spec}, {"path", target}, {"format", "jpeg"}, {"quality", 95}};
}

}  // namespace tavolux::test
