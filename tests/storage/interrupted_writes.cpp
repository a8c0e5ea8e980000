#include "interrupted_writes.h"

namespace tavolux::test {

namespace {

// About 4 MB of text that compresses poorly, different in each variant; made once, so that the
// writer spends its time writing.
const std::string& text_of(int variant) {
  static const std::string first = [] {
    // Filled through a plain pointer: the writer is spawned dozens of times, and string
    // iterators are function calls in the unoptimised sanitizer build.
    std::string text(4u << 20, 'a');
    char* letters = text.data();
    const std::size_t size = text.size();
    unsigned state = 12345u;
    for (std::size_t at = 0; at < size; ++at) {
      state = state * 1103515245u + 12345u;
      letters[at] = static_cast<char>('a' + (state >> 16) % 26);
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
