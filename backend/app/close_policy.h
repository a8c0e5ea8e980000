#pragma once

#include <chrono>
#include <optional>

namespace tavolux::gtk {

// Decides what a request to close the window does. While the page guards the close, a request is
// handed to the page, which answers or destroys the window itself. A page that never answers
// cannot keep the window open: asking again after a few seconds closes it, unless one of the
// page's own dialogs is open (the user is answering it).
class ClosePolicy {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kPatience{3};

  enum class Action { close, ask_page, wait };

  void set_guarded(bool guarded);
  Action on_request(Clock::time_point now, bool page_dialog_open);
  // The page's answer to the request it was handed; true when the window should close now.
  bool on_answer(bool close);
  // A new page was loaded: its guard, if any, is not registered yet.
  void reset();

 private:
  bool guarded_ = false;
  std::optional<Clock::time_point> asked_at_;
};

}  // namespace tavolux::gtk
