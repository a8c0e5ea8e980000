// The program's file commands run in the background: the thread that calls them (the window's)
// is free at once, a cheap call is answered while a slow one is in flight, and calls on one file
// keep their order.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "app/command_table.h"
#include "commands/command_layer.h"
#include "file_bytes.h"
#include "temp_dir.h"
#include "window_stand_ins.h"

namespace tavolux {
namespace {

using namespace std::chrono_literals;

class FileCommandsTest : public ::testing::Test {
 protected:
  test::TempDir scratch;
  std::filesystem::path data_dir = scratch / "data";
  test::NoEvents events;
  CommandLayer layer{all_commands(),
                     CommandContext{events, [this](std::string&) { return data_dir.string(); }}};

  // A named pipe: reading it waits until something writes to it.
  std::string pipe(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path.string();
  }
};

TEST_F(FileCommandsTest, ACheapCallIsAnsweredWhileAFileCommandWaits) {
  std::string slow = pipe(scratch / "slow");
  std::promise<Reply> read;
  // Run inline, this call would never return: nothing writes to the pipe yet.
  layer.call("read_text", {{"path", slow}}, [&read](Reply r) { read.set_value(std::move(r)); });
  Reply cheap = layer.call_and_wait("missing_paths", {{"paths", {slow + "-gone"}}});
  ASSERT_FALSE(cheap.is_error()) << cheap.error_message();
  EXPECT_EQ(cheap.json(), Json::array({slow + "-gone"}));
  auto answer = read.get_future();
  EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout) << "answered before any writer";
  test::write_bytes(slow, "{\"photos\":[]}");
  Reply text = answer.get();
  ASSERT_FALSE(text.is_error()) << text.error_message();
  EXPECT_EQ(text.json(), "{\"photos\":[]}");
}

TEST_F(FileCommandsTest, RecoveryFileCallsKeepTheirOrder) {
  // The recovery file is a pipe held open here, so that reading it lasts until it is closed.
  std::string recovery = pipe(data_dir / ("recovery-" + std::to_string(::getpid()) + ".json"));
  int writer = ::open(recovery.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  std::mutex lock;
  std::vector<std::pair<std::string, Reply>> replies;
  std::promise<void> both;
  auto note = [&](const char* command) {
    return [&, command](Reply r) {
      std::lock_guard guard(lock);
      replies.emplace_back(command, std::move(r));
      if (replies.size() == 2) both.set_value();
    };
  };
  layer.call("read_autosave", Json::object(), note("read_autosave"));
  layer.call("write_autosave", {{"contents", "newer"}}, note("write_autosave"));
  // Something else meanwhile, so that a write that did not wait would have had its turn.
  ASSERT_FALSE(layer.call_and_wait("missing_paths", {{"paths", Json::array()}}).is_error());
  ASSERT_EQ(::write(writer, "older", 5), 5);
  // A pipe drops what it holds once no one has it open: close only after the reader took it.
  int unread = 0;
  while (::ioctl(writer, FIONREAD, &unread) == 0 && unread > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ::close(writer);
  both.get_future().get();
  ASSERT_EQ(replies[0].first, "read_autosave");
  EXPECT_EQ(replies[0].second.json(), "older");
  ASSERT_EQ(replies[1].first, "write_autosave");
  EXPECT_FALSE(replies[1].second.is_error()) << replies[1].second.error_message();
  EXPECT_EQ(test::read_bytes(recovery), "newer");
}

}  // namespace
}  // namespace tavolux
