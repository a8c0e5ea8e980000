/*
 * Drives the decision taken on each close request: close, ask the page, or wait. The time is
 * passed in with every request, so the tests step through seconds without sleeping. The order of
 * calls matters, because an unanswered question changes what the next request gets.
 */
#include "close_policy.h"

#include <gtest/gtest.h>

namespace tavolux::gtk {
namespace {

using Action = ClosePolicy::Action;
using std::chrono::milliseconds;

const ClosePolicy::Clock::time_point t0{};

TEST(ClosePolicy, WithoutAGuardTheWindowClosesAtOnce) {
  ClosePolicy policy;
  EXPECT_EQ(policy.on_request(t0, false), Action::close);
}

TEST(ClosePolicy, GuardedRequestGoesToThePageOnceUntilItAnswers) {
  ClosePolicy policy;
  policy.set_guarded(true);
  EXPECT_EQ(policy.on_request(t0, false), Action::ask_page);
  EXPECT_EQ(policy.on_request(t0 + milliseconds(500), false), Action::wait);
  EXPECT_FALSE(policy.on_answer(false));  // the page keeps the window
  // The refusal ended the pending question, so this request asks afresh; with the question still
  // open it would get wait, as at 500 ms.
  EXPECT_EQ(policy.on_request(t0 + milliseconds(600), false), Action::ask_page);
  EXPECT_TRUE(policy.on_answer(true));
}

TEST(ClosePolicy, APageThatNeverAnswersCannotKeepTheWindowOpen) {
  struct Case {
    milliseconds second_request_after;
    bool page_dialog_open;
    Action expected;
  };
  // The limit is inclusive: 2999 ms after the question still waits, 3000 ms closes.
  const Case cases[] = {
      {milliseconds(2999), false, Action::wait},
      {milliseconds(3000), false, Action::close},
      {milliseconds(60000), false, Action::close},
      // The user is answering the page's own question: no forced close behind its back.
      {milliseconds(60000), true, Action::wait},
  };
  for (const auto& c : cases) {
    ClosePolicy policy;
    policy.set_guarded(true);
    ASSERT_EQ(policy.on_request(t0, false), Action::ask_page);
    EXPECT_EQ(policy.on_request(t0 + c.second_request_after, c.page_dialog_open), c.expected)
        << c.second_request_after.count() << " ms, dialog open " << c.page_dialog_open;
  }
}

TEST(ClosePolicy, ANewPageStartsUnguarded) {
  ClosePolicy policy;
  policy.set_guarded(true);
  ASSERT_EQ(policy.on_request(t0, false), Action::ask_page);
  policy.reset();
  // One millisecond is far below the limit, so close can only come from the guard being gone.
  EXPECT_EQ(policy.on_request(t0 + milliseconds(1), false), Action::close);
}

}  // namespace
}  // namespace tavolux::gtk
