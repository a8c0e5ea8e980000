/*
 * Checks how preview and export calls wait for their turn to render. The test holds a turn itself,
 * so calls sent through the command layer have to queue, and looks at which replies have come in
 * meanwhile. Replies collects them by name under a lock. When the inner block ends the turn is
 * released, and the test polls until all three calls have answered.
 */
#include "render/render_turns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "app/command_table.h"
#include "render_test_support.h"
#include "temp_dir.h"

namespace tavolux {
namespace {

using namespace std::chrono_literals;

// Every call is answered once, in whatever order the workers finish.
class Replies {
 public:
  ReplySink sink(const std::string& name) {
    // The callback keeps a pointer to this object, so it has to outlive the calls.
    return [this, name](Reply reply) {
      std::lock_guard lock(mutex_);
      replies_.emplace(name, std::move(reply));
    };
  }
  std::map<std::string, Reply> taken() {
    std::lock_guard lock(mutex_);
    return replies_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
};

// Renders run one at a time; of two previews waiting, only the newest is drawn and the other
// still gets its one reply.
TEST(RenderTurns, OneRenderRunsAtATimeAndAWaitingPreviewIsReplaced) {
  test::TempDir dir;
  test::NoEvents events;
  CommandLayer layer{all_commands(), CommandContext{events, test::no_data_dir}};
  Json spec = test::page(40, 30, Json::array(), "#336699", 72);
  Replies replies;
  {
    RenderTurns::Turn under_way = render_turns().wait_for_export();
    layer.call("preview_collage", {{"spec", spec}}, replies.sink("first preview"));
    std::this_thread::sleep_for(200ms);
    layer.call("preview_collage", {{"spec", spec}}, replies.sink("second preview"));
    layer.call("export_collage",
               {{"spec", spec}, {"path", dir.file("page.png")}, {"format", "png"}, {"quality", 90}},
               replies.sink("export"));
    std::this_thread::sleep_for(200ms);
    auto early = replies.taken();
    ASSERT_EQ(early.size(), 1u) << "only the replaced preview answers while a render runs";
    ASSERT_TRUE(early.begin()->second.is_error());
    EXPECT_EQ(early.begin()->second.error_message(), "preview task: replaced by a newer preview");
  }
  // Waits at most 100 × 50 ms, five seconds, so a missing reply fails the count below instead of
  // hanging.
  for (int wait = 0; wait < 100 && replies.taken().size() < 3; ++wait)
    std::this_thread::sleep_for(50ms);
  auto all = replies.taken();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_FALSE(all.at("export").is_error()) << all.at("export").error_message();
  // Either preview may be the one replaced: only the sum is fixed.
  int drawn = all.at("first preview").is_bytes() + all.at("second preview").is_bytes();
  EXPECT_EQ(drawn, 1);
}

}  // namespace
}  // namespace tavolux
