/*
 * Drives CommandLayer with small hand-made tables of CommandRow and checks the replies. A call's
 * name selects a row, the row's parse step reads the arguments and returns a job, and the job's
 * reply or failure reaches the caller through a sink or, with call_and_wait, as the return value.
 * The cases cover inline, background and window commands, failures at each step, rows that
 * contradict their own declaration, queue order and the JSON description of a table. Rows capture
 * counters, locks and sinks by reference, so these are declared before the layer that uses them.
 */
#include "commands/command_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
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
      {.name = "typed",
       .mode = CommandMode::inline_call,
       .arguments =
           {{"s", "string"}, {"list", "string[]"}, {"q", "u8"}, {"n", "u32"}, {"big", "u64"}},
       .parse = [&runs](const Arguments& a) -> CommandJob {
         // All arguments are read while parsing, so a bad one ends the call before a job exists.
         // The job keeps its own copy of the values and no reference to the Arguments.
         Json out = {{"s", a.string("s")},
                     {"list", a.strings("list")},
                     {"q", a.u8("q")},
                     {"n", a.u32("n")},
                     {"big", a.u64("big")}};
         return [&runs, out](CommandContext&) {
           // Counts jobs that ran, not calls made; tests that expect 0 use it to show that a
           // rejected call did no work.
           ++runs;
           return Reply::value(out);
         };
       }},
      {.name = "slow",
       .mode = CommandMode::background,
       .parse = [](const Arguments&) -> CommandJob {
         return [](CommandContext&) {
           // Answers with a hash of the worker's thread id, which the test compares with that of
           // its own thread.
           return Reply::value(Json(std::hash<std::thread::id>{}(std::this_thread::get_id())));
         };
       },
       .failure_prefix = "slow task: "},
      {.name = "explodes",
       .mode = CommandMode::background,
       .parse = [](const Arguments&) -> CommandJob {
         return [](CommandContext&) -> Reply { throw std::runtime_error("boom"); };
       },
       .failure_prefix = "explode task: "},
  };
}

class CommandLayerTest : public ::testing::Test {
 protected:
  // The order of these members matters: the layer's initialiser uses runs and events, so both must
  // be constructed before it, and they are destroyed only after it.
  std::atomic<int> runs{0};
  NoEvents events;
  CommandLayer layer{test_rows(runs), CommandContext{events, no_data_dir}};

  Json good_args() {
    // The three numbers are the largest that u8, u32 and u64 can hold. The last, 2^64 - 1, has no
    // exact double, so it survives only if it stays an integer from parsing to reply.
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
  // Json::parse stores a non-negative number as unsigned. Assigning an int64_t stores 92 as signed
  // instead, which a u8 argument must accept as well.
  args["q"] = std::int64_t{92};
  Reply r = layer.call_and_wait("typed", args);
  ASSERT_FALSE(r.is_error()) << r.error_message();
  EXPECT_EQ(r.json()["q"], 92);
}

TEST_F(CommandLayerTest, RejectsNamesThatDifferOnlyInLetterCase) {
  // The arguments are good, so only the name can cause the rejection. The last two names show that
  // a trailing space is not trimmed and that an empty name matches no row.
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
    // Each case starts from good arguments and spoils a single key, so the error can only be about
    // that key.
    Json args = good_args();
    args[c.key] = c.value;
    Reply r = layer.call_and_wait("typed", args);
    ASSERT_TRUE(r.is_error()) << c.key << " = " << c.value.dump();
    EXPECT_NE(r.error_message().find("typed"), std::string::npos) << r.error_message();
    EXPECT_NE(r.error_message().find(c.key), std::string::npos) << r.error_message();
  }
  // Beyond wrong values, a required key that is absent and arguments that are not an object at all
  // are errors too.
  Json missing = good_args();
  missing.erase("q");
  EXPECT_TRUE(layer.call_and_wait("typed", missing).is_error());
  EXPECT_TRUE(layer.call_and_wait("typed", Json::array()).is_error());
  EXPECT_EQ(runs, 0);
}

TEST_F(CommandLayerTest, RunsBackgroundCommandsOffTheCallingThread) {
  Reply r = layer.call_and_wait("slow", Json::object());
  ASSERT_FALSE(r.is_error());
  // The calling thread is still alive while the worker runs, so the worker cannot have been given
  // the same thread id.
  EXPECT_NE(r.json().get<std::size_t>(), std::hash<std::thread::id>{}(std::this_thread::get_id()));
}

TEST_F(CommandLayerTest, AnswersAFailedWorkerWithTheCommandsPrefix) {
  Reply r = layer.call_and_wait("explodes", Json::object());
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error_message(), "explode task: boom");
}

// However a command fails, its call gets exactly one reply, and the failure is that reply.
TEST(CommandFailures, EveryCallGetsExactlyOneErrorReply) {
  // Builds a new table for each case, because every case makes a layer of its own.
  auto rows = [] {
    return std::vector<CommandRow>{
        {.name = "inline_throws",
         .mode = CommandMode::inline_call,
         .parse = [](const Arguments&) -> CommandJob {
           return [](CommandContext&) -> Reply { throw std::runtime_error("disk on fire"); };
         },
         .failure_prefix = "inline task: "},
        {.name = "inline_throws_anything",
         .mode = CommandMode::inline_call,
         .parse = [](const Arguments&) -> CommandJob {
           // An int is not a std::exception, so a handler for that type alone would miss it. There
           // is no message to pass on and the row sets no prefix, hence the fixed text expected
           // below.
           return [](CommandContext&) -> Reply { throw 42; };
         }},
        {.name = "parse_throws",
         .mode = CommandMode::inline_call,
         .parse = [](const Arguments&) -> CommandJob { throw std::length_error("too long"); },
         .failure_prefix = "parse: "},
        {.name = "window_throws",
         .mode = CommandMode::window,
         .parse_for_window = [](const Arguments&) -> WindowJob {
           return [](const ReplySink&) { throw std::runtime_error("no dialog"); };
         },
         .failure_prefix = "window: "},
        {.name = "background",
         .mode = CommandMode::background,
         .parse = [](const Arguments&) -> CommandJob {
           return [](CommandContext&) { return Reply::value(1); };
         },
         .failure_prefix = "background task: "},
    };
  };
  // Takes the place of the function that starts worker threads and fails the way std::thread does
  // when the system has no thread to give.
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
      {"window_throws", true, "window: no dialog"},
      {"background", false, "background task: no worker could be started: "},
  };
  NoEvents events;
  for (const Case& c : cases) {
    CommandLayer layer =
        c.threads_start ? CommandLayer(rows(), CommandContext{events, no_data_dir})
                        : CommandLayer(rows(), CommandContext{events, no_data_dir}, no_threads);
    std::vector<Reply> replies;
    // The replies are counted as soon as call returns, with no wait and no lock. That suits the
    // background case too: its worker never starts, so the error has to come from the calling
    // thread.
    layer.call(c.command, Json::object(), [&](Reply r) { replies.push_back(std::move(r)); });
    ASSERT_EQ(replies.size(), 1u) << c.command;
    ASSERT_TRUE(replies[0].is_error()) << c.command;
    // rfind with position 0 tests for a prefix. The rest of the message is left open because the
    // text of a system error differs between platforms.
    EXPECT_EQ(replies[0].error_message().rfind(c.message, 0), 0u)
        << c.command << ": " << replies[0].error_message();
  }
}

// A row that reads what it does not declare, or answers in another form than it declares, is a
// programming error that its first call reports, so the printed table cannot drift from the code.
TEST(CommandDeclarations, ReadingOrAnsweringAgainstTheRowIsAnError) {
  const std::vector<CommandRow> rows = {
      {.name = "reads_undeclared",
       .mode = CommandMode::inline_call,
       .arguments = {{"path", "string"}},
       .parse = [](const Arguments& a) -> CommandJob {
         // The call below does pass a "name", so what fails here is the missing declaration and
         // not a missing value.
         return [name = a.string("name")](CommandContext&) { return Reply::value(name); };
       }},
      {.name = "reads_as_other_type",
       .mode = CommandMode::inline_call,
       .arguments = {{"paths", "string"}},
       .parse = [](const Arguments& a) -> CommandJob {
         return [paths = a.strings("paths")](CommandContext&) { return Reply::value(paths); };
       }},
      {.name = "reads_optional_as_required",
       .mode = CommandMode::inline_call,
       .arguments = {{"title", "string", true}},
       .parse = [](const Arguments& a) -> CommandJob {
         // The title is present as well; the error is that an argument declared optional is read
         // by the accessor for required ones, which has no fallback.
         return [title = a.string("title")](CommandContext&) { return Reply::value(title); };
       }},
      {.name = "bytes_for_json",
       .mode = CommandMode::background,
       .parse = [](const Arguments&) -> CommandJob {
         // A row that leaves out its reply form declares JSON, so answering with bytes contradicts
         // it.
         return [](CommandContext&) { return Reply::bytes({1, 2}); };
       }},
      {.name = "json_for_bytes",
       .mode = CommandMode::inline_call,
       .parse = [](const Arguments&) -> CommandJob {
         return [](CommandContext&) { return Reply::value(1); };
       },
       .reply = ReplyForm::bytes},
  };
  NoEvents events;
  CommandLayer layer(rows, CommandContext{events, no_data_dir});
  // One set of arguments serves all rows and holds every key they read, in the type they read it
  // as: "paths" is an array, as a.strings() wants, although its row declares a string.
  const Json args = {{"path", "p"}, {"name", "n"}, {"paths", Json::array()}, {"title", "t"}};
  for (const CommandRow& row : rows) {
    Reply r = layer.call_and_wait(row.name, args);
    ASSERT_TRUE(r.is_error()) << row.name;
    EXPECT_NE(r.error_message().find(row.name), std::string::npos) << r.error_message();
    // The word "declare" tells these errors from the ones a caller's bad arguments cause.
    EXPECT_NE(r.error_message().find("declare"), std::string::npos) << r.error_message();
  }
}

TEST(CommandDeclarations, OptionalArgumentsMayBeLeftOutOrNullButNotMistyped) {
  const std::vector<CommandRow> rows = {
      {.name = "options",
       .mode = CommandMode::inline_call,
       .arguments = {{"title", "string", true}, {"multiple", "boolean", true}},
       .parse = [](const Arguments& a) -> CommandJob {
         // The second parameter is the fallback, used when the key is absent or null. A value of
         // the wrong type does not fall back but fails the call.
         return [title = a.string_or("title", "Open"),
                 multiple = a.boolean_or("multiple", false)](CommandContext&) {
           return Reply::value({{"title", title}, {"multiple", multiple}});
         };
       }},
  };
  NoEvents events;
  CommandLayer layer(rows, CommandContext{events, no_data_dir});
  struct Case {
    Json args;
    Json result;  // null: rejected
  };
  const Case cases[] = {
      {Json::object(), {{"title", "Open"}, {"multiple", false}}},
      {{{"title", nullptr}, {"multiple", nullptr}}, {{"title", "Open"}, {"multiple", false}}},
      {{{"title", "Pick"}, {"multiple", true}}, {{"title", "Pick"}, {"multiple", true}}},
      {{{"title", 3}}, nullptr},
      {{{"multiple", "yes"}}, nullptr},
  };
  for (const Case& c : cases) {
    Reply r = layer.call_and_wait("options", c.args);
    if (c.result.is_null()) {
      ASSERT_TRUE(r.is_error()) << c.args.dump();
      // Position 0 means that the message starts with this text.
      EXPECT_EQ(r.error_message().find("invalid args `"), 0u) << r.error_message();
    } else {
      ASSERT_FALSE(r.is_error()) << c.args.dump() << ": " << r.error_message();
      EXPECT_EQ(r.json(), c.result) << c.args.dump();
    }
  }
}

// A window service answers on the caller's thread, now or once something else has answered.
TEST(WindowServices, AnswerOnceNowOrLater) {
  ReplySink later;
  const std::vector<CommandRow> rows = {
      {.name = "now",
       .mode = CommandMode::window,
       .arguments = {{"x", "u32"}},
       .parse_for_window = [](const Arguments& a) -> WindowJob {
         // Answers before the job returns, so the caller has its reply by the time call comes
         // back.
         return [x = a.u32("x")](const ReplySink& reply) { reply(Reply::value(x + 1)); };
       }},
      {.name = "later",
       .mode = CommandMode::window,
       .parse_for_window = [&later](const Arguments&) -> WindowJob {
         // Keeps a copy of the sink and returns without answering, as a dialog would that is still
         // open.
         return [&later](const ReplySink& reply) { later = reply; };
       }},
  };
  NoEvents events;
  CommandLayer layer(rows, CommandContext{events, no_data_dir});
  std::vector<Reply> replies;
  auto keep = [&](Reply r) { replies.push_back(std::move(r)); };
  layer.call("now", {{"x", 1}}, keep);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].json(), 2);
  // The argument fails to parse, so no window job is made, yet the sink still gets its one reply,
  // at once.
  layer.call("now", {{"x", "one"}}, keep);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_TRUE(replies[1].is_error());
  layer.call("later", Json::object(), keep);
  // The job has returned, but that alone must not produce a reply.
  EXPECT_EQ(replies.size(), 2u);
  // Makes sure that the job ran and stored its sink before the sink is used.
  ASSERT_TRUE(later);
  later(Reply::value("answered"));
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[2].json(), "answered");
}

// Background calls of one queue run one at a time, in call order; other calls do not wait for them.
TEST(CommandQueues, CallsOfOneQueueWaitOnlyForEachOther) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex lock;
  std::vector<std::string> finished;
  // The queue is chosen from the call's own arguments, so this single row can serve both queue "a"
  // and queue "b".
  const std::vector<CommandRow> rows = {
      {.name = "work",
       .mode = CommandMode::background,
       .arguments = {{"queue", "string"}, {"tag", "string"}},
       .parse = [&](const Arguments& a) -> CommandJob {
         return [&, tag = a.string("tag")](CommandContext&) {
           // Waits before taking the lock. The other way round, "first" would hold the lock while
           // it is blocked, "other" could not record itself, and the test would hang.
           if (tag == "first") released.wait();
           std::lock_guard guard(lock);
           finished.push_back(tag);
           return Reply::value(tag);
         };
       },
       .queue = [](const Arguments& a) { return a.string("queue"); }},
  };
  NoEvents events;
  CommandLayer layer(rows, CommandContext{events, no_data_dir});
  std::promise<void> second_done;
  layer.call("work", {{"queue", "a"}, {"tag", "first"}}, [](const Reply&) {});
  layer.call("work", {{"queue", "a"}, {"tag", "second"}},
             [&](const Reply&) { second_done.set_value(); });
  // Returns only if queue "b" does not wait for "a", whose first call is still blocked at this
  // point.
  EXPECT_EQ(layer.call_and_wait("work", {{"queue", "b"}, {"tag", "other"}}).json(), "other");
  {
    // The lock is held only for this block. Kept any longer, it would stop "first" and "second"
    // from finishing, and the wait for second_done would never end.
    std::lock_guard guard(lock);
    EXPECT_EQ(finished, std::vector<std::string>{"other"});
  }
  release.set_value();
  // The job records its tag before it replies, so once this reply has come the list is complete.
  second_done.get_future().get();
  std::lock_guard guard(lock);
  EXPECT_EQ(finished, (std::vector<std::string>{"other", "first", "second"}));
}

TEST(CommandDescription, ListsModesRepliesArgumentsAndEvents) {
  // The rows have no parse functions, as describing a table uses only what the rows declare.
  const std::vector<CommandRow> rows = {
      {.name = "load",
       .mode = CommandMode::background,
       .arguments = {{"paths", "string[]"}},
       .events = {"load-progress"}},
      {.name = "picture", .mode = CommandMode::background, .reply = ReplyForm::bytes},
      {.name = "version", .mode = CommandMode::inline_call},
      {.name = "ask",
       .mode = CommandMode::window,
       .arguments = {{"text", "string"}, {"title", "string", true}},
       .events = {"asked", "load-progress"}},
  };
  // Commands keep the order of the table. Events are gathered from all rows, sorted and listed
  // once each: "load-progress" is named by two rows but appears once, and "asked" comes first
  // although its row is last.
  EXPECT_EQ(describe_commands(rows), Json::parse(R"({
    "commands": [
      {"name": "load", "mode": "background", "reply": "json",
       "args": [{"name": "paths", "type": "string[]", "optional": false}]},
      {"name": "picture", "mode": "background", "reply": "bytes", "args": []},
      {"name": "version", "mode": "inline", "reply": "json", "args": []},
      {"name": "ask", "mode": "window", "reply": "json",
       "args": [{"name": "text", "type": "string", "optional": false},
                {"name": "title", "type": "string", "optional": true}]}
    ],
    "events": ["asked", "load-progress"]
  })"));
}

}  // namespace
}  // namespace tavolux
