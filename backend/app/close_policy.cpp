/*
 * Lets an unguarded window close at once, and gives a guarding page one question and a limited
 * time to answer it.
 */
#include "close_policy.h"

namespace tavolux::gtk {

void ClosePolicy::set_guarded(bool guarded) {
  guarded_ = guarded;
  if (!guarded) asked_at_.reset();
}

ClosePolicy::Action ClosePolicy::on_request(Clock::time_point now, bool page_dialog_open) {
  if (!guarded_) return Action::close;
  if (!asked_at_) {
    asked_at_ = now;
    return Action::ask_page;
  }
  // Asked at 0 s, a request at 2 s waits and one at 3 s closes. Waiting does not restart the
  // clock.
  if (now - *asked_at_ >= kPatience && !page_dialog_open) return Action::close;
  return Action::wait;
}

bool ClosePolicy::on_answer(bool close) {
  asked_at_.reset();
  return close;
}

void ClosePolicy::reset() {
  guarded_ = false;
  asked_at_.reset();
}

}  // namespace tavolux::gtk
