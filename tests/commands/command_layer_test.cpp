#include "commands/command_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "window_stand_ins.h"

namespace tavolux {
namespace {

using test::no_data_dir;
using test::NoEvents;

// A small table exercising every argument type and both modes.
std::vector<CommandRow> test_rows(std::atomic<int>& runs) {
  return {
      {"typed", CommandMode::inline_call,
       [&runs](const Arguments& a) -> CommandJob {
         Json out = {{"s", a.string("s")},
                     {"list", a.strings("list")},
                     {"q", a.u8("q")},
                     {"n", a.u32("n")},
                     {"big", a.u64("big")}};
         return [&runs, out](CommandContext&) {
           ++runs;
           return Reply::value(out);
         };
       }},
      {"slow", CommandMode::background,
       [](const Arguments&) -> CommandJob {
         return [](CommandContext&) {
           return Reply::value(Json(std::hash<std::thread::id>{}(std::this_thread::get_id())));
         };
       },
       "slow task: "},
      {"explodes", CommandMode::background,
       [](const Arguments&) -> CommandJob {
         return [](CommandContext&) -> Reply { throw std::runtime_error("boom"); };
       },
       "explode task: "},
  };
}

class CommandLayerTest : public ::testing::Test {
 protected:
  std::atomic<int> runs{0};
  NoEvents events;
  CommandLayer layer{test_rows(runs), CommandContext{events, no_data_dir}};

  Json good_args() {
    return Json::parse(
        R"({"s":"x","list":["a","b"],"q":255,"n":4294967295,"big":18446744073709551615})");
  }
};

TEST_F(CommandLayerTest, RunsAKnownInlineCommandWithItsArguments) {
  Reply r = layer.call_and_wait("typed", good_args());
  ASSERT_FALSE(r.is_error()) << r.error_message();
  EXPECT_EQ(r.json()["list"], Json::parse(R"(["a","b"])"));
  EXPECT_EQ(r.json()["big"].get<std::uint64_t>(), 18446744073709551615ull);
  EXPECT_EQ(runs, 1);
}

TEST_F(CommandLayerTest, AcceptsNonNegativeIntegersStoredAsSigned) {
  Json args = good_args();
  args["q"] = std::int64_t{92};
  Reply r = layer.call_and_wait("typed", args);
  ASSERT_FALSE(r.is_error()) << r.error_message();
  EXPECT_EQ(r.json()["q"], 92);
}

TEST_F(CommandLayerTest, RejectsNamesThatDifferOnlyInLetterCase) {
  for (const char* name : {"Typed", "TYPED", "typed ", ""}) {
    Reply r = layer.call_and_wait(name, good_args());
    ASSERT_TRUE(r.is_error()) << name;
    EXPECT_NE(r.error_message().find("not found"), std::string::npos);
  }
  EXPECT_EQ(runs, 0);
}

TEST_F(CommandLayerTest, RejectsBadArgumentsBeforeAnyWorkNamingCommandAndKey) {
  struct Case {
    const char* key;
    Json value;
  };
  const Case cases[] = {
      {"s", Json(3)},                       // number for a string
      {"list", Json("a")},                  // string instead of an array
      {"list", Json::parse(R"(["a",1])")},  // wrong item type
      {"q", Json(300)},                     // out of range for u8
      {"q", Json(92.5)},                    // a fraction
      {"q", Json(92.0)},                    // still written as a fraction
      {"q", Json(-1)},                      // negative
      {"n", Json(4294967296ull)},           // out of range for u32
      {"big", Json(nullptr)},               // null
  };
  for (const auto& c : cases) {
    Json args = good_args();
    args[c.key] = c.value;
    Reply r = layer.call_and_wait("typed", args);
    ASSERT_TRUE(r.is_error()) << c.key << " = " << c.value.dump();
    EXPECT_NE(r.error_message().find("typed"), std::string::npos) << r.error_message();
    EXPECT_NE(r.error_message().find(c.key), std::string::npos) << r.error_message();
  }
  Json missing = good_args();
  missing.erase("q");
  EXPECT_TRUE(layer.call_and_wait("typed", missing).is_error());
  EXPECT_TRUE(layer.call_and_wait("typed", Json::array()).is_error());
  EXPECT_EQ(runs, 0);
}

TEST_F(CommandLayerTest, RunsBackgroundCommandsOffTheCallingThread) {
  Reply r = layer.call_and_wait("slow", Json::object());
  ASSERT_FALSE(r.is_error());
  EXPECT_NE(r.json().get<std::size_t>(), std::hash<std::thread::id>{}(std::this_thread::get_id()));
}

TEST_F(CommandLayerTest, AnswersAFailedWorkerWithTheCommandsPrefix) {
  Reply r = layer.call_and_wait("explodes", Json::object());
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error_message(), "explode task: boom");
}

// However a command fails, its call gets exactly one reply, and the failure is that reply.
TEST(CommandFailures, EveryCallGetsExactlyOneErrorReply) {
  auto rows = [] {
    return std::vector<CommandRow>{
        {"inline_throws", CommandMode::inline_call,
         [](const Arguments&) -> CommandJob {
           return [](CommandContext&) -> Reply { throw std::runtime_error("disk on fire"); };
         },
         "inline task: "},
        {"inline_throws_anything", CommandMode::inline_call,
         [](const Arguments&) -> CommandJob { return [](CommandContext&) -> Reply { throw 42; }; }},
        {"parse_throws", CommandMode::inline_call,
         [](const Arguments&) -> CommandJob { throw std::length_error("too long"); }, "parse: "},
        {"background", CommandMode::background,
         [](const Arguments&) -> CommandJob {
           return [](CommandContext&) { return Reply::value(1); };
         },
         "background task: "},
    };
  };
  auto no_threads = [](const std::function<void()>&) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  struct Case {
    const char* command;
    bool threads_start;
    const char* message;  // the start of the error reply
  };
  const Case cases[] = {
      {"inline_throws", true, "inline task: disk on fire"},
      {"inline_throws_anything", true, "unknown failure"},
      {"parse_throws", true, "parse: too long"},
      {"background", false, "background task: no worker could be started: "},
  };
  NoEvents events;
  for (const Case& c : cases) {
    CommandLayer layer =
        c.threads_start ? CommandLayer(rows(), CommandContext{events, no_data_dir})
                        : CommandLayer(rows(), CommandContext{events, no_data_dir}, no_threads);
    std::vector<Reply> replies;
    layer.call(c.command, Json::object(), [&](Reply r) { replies.push_back(std::move(r)); });
    ASSERT_EQ(replies.size(), 1u) << c.command;
    ASSERT_TRUE(replies[0].is_error()) << c.command;
    EXPECT_EQ(replies[0].error_message().rfind(c.message, 0), 0u)
        << c.command << ": " << replies[0].error_message();
  }
}

}  // namespace
}  // namespace tavolux
