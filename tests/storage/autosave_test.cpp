/*
 * Runs the write_autosave, read_autosave and clear_autosave commands and checks both their replies
 * and the files they leave in data_dir. The fixture works out the recovery file's name from the
 * process id, so a test can read, damage or block that file directly. The last two tests place
 * files named after a forked process beside it: the file of a running process has to stay
 * untouched, while that of an ended one is taken over by the next read.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "storage_fixture.h"

namespace tavolux::testing {
namespace {

class AutosaveTest : public StorageTest {
 protected:
  // Every window keeps its own file, named after its process.
  std::filesystem::path recovery_file =
      data_dir / ("recovery-" + std::to_string(::getpid()) + ".json");

  Reply write(const std::string& contents) {
    return call("write_autosave", {{"contents", contents}});
  }
};

const char* const autosave_commands[] = {"write_autosave", "read_autosave", "clear_autosave"};

// Only write_autosave takes an argument; the other two get an empty object, so one loop can call
// all three.
Json arguments_for(const std::string& command) {
  return command == "write_autosave" ? Json{{"contents", "{}"}} : Json::object();
}

TEST_F(AutosaveTest, ReadingBeforeAnyWriteGivesNullAndCreatesTheDataDirectory) {
  Reply r = call("read_autosave");
  ASSERT_FALSE(r.is_error()) << r.error_message();
  EXPECT_TRUE(r.json().is_null());
  ASSERT_TRUE(std::filesystem::is_directory(data_dir));
  // A missing recovery file is no error, and reading creates the folder but no file in it.
  EXPECT_TRUE(std::filesystem::is_empty(data_dir));
}

TEST_F(AutosaveTest, StoresTheTextUncompressedAndReplacesItWhole) {
  const std::string first =
      R"({"savedAt":"2024-05-01T10:00:00Z","path":null,"project":{"title":"Été"}})";
  ASSERT_FALSE(write(first).is_error());
  EXPECT_EQ(read_bytes(recovery_file), first);
  ASSERT_FALSE(write("{}").is_error());
  // The second text is shorter than the first, so any remainder of the old contents would show
  // here.
  EXPECT_EQ(read_bytes(recovery_file), "{}");
  EXPECT_EQ(call("read_autosave").json(), "{}");
}

TEST_F(AutosaveTest, ClearingTwiceSucceedsAndLeavesNothingToRead) {
  ASSERT_FALSE(write("{}").is_error());
  // The second round runs with the file already gone.
  for (int round = 0; round < 2; ++round) {
    Reply cleared = call("clear_autosave");
    ASSERT_FALSE(cleared.is_error()) << cleared.error_message();
    EXPECT_TRUE(cleared.json().is_null());
  }
  EXPECT_FALSE(std::filesystem::exists(recovery_file));
  EXPECT_TRUE(call("read_autosave").json().is_null());
}

TEST_F(AutosaveTest, EveryCommandReportsAnUnknownOrUncreatableDataDirectory) {
  data_dir_error = "no home directory";
  for (const char* command : autosave_commands) {
    SCOPED_TRACE(command);
    Reply r = call(command, arguments_for(command));
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error_message(), "app data dir: no home directory");
  }

  // Now the folder's path is known, but a plain file stands there, so creating it fails.
  data_dir_error.clear();
  write_bytes(scratch / "data", "a file where the folder should be");
  for (const char* command : autosave_commands) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(
        FailsWith(call(command, arguments_for(command)), "create " + data_dir.string() + ": "));
  }
}

TEST_F(AutosaveTest, ReportsAnUnreadableOrInvalidRecoveryFile) {
  // The byte E9 followed by a quote is not valid UTF-8, so the file opens but its text is refused.
  write_bytes(recovery_file, "{\"title\":\"caf\xE9\"}");
  EXPECT_TRUE(FailsWith(call("read_autosave"), "read autosave: "));

  std::filesystem::remove(recovery_file);
  // A folder with something in it stands at the file's path: it cannot be read as text, removed as
  // a single file or replaced by one.
  std::filesystem::create_directories(recovery_file / "inside");
  EXPECT_TRUE(FailsWith(call("read_autosave"), "read autosave: "));
  EXPECT_TRUE(FailsWith(call("clear_autosave"), "clear autosave: "));
  EXPECT_TRUE(FailsWith(write("{}"), "write autosave: "));
}

TEST_F(AutosaveTest, AFailedWriteKeepsThePreviousRecoveryFile) {
  ASSERT_FALSE(write("previous").is_error());
  {
    // The text of 100,000 far exceeds the 4096 byte limit, which ends with this block, before the
    // file is read back.
    FileSizeLimit disk_full(4096);
    EXPECT_TRUE(FailsWith(write(incompressible_text(100'000)), "write autosave: "));
  }
  EXPECT_EQ(call("read_autosave").json(), "previous");
  // The previous recovery file is the only entry: the failed write left no partial file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_dir), {}), 1);
}

TEST_F(AutosaveTest, WriteRejectsContentsThatAreNotAString) {
  Reply r = call("write_autosave", {{"contents", Json::object()}});
  ASSERT_TRUE(r.is_error());
  EXPECT_NE(r.error_message().find("contents"), std::string::npos) << r.error_message();
  // The argument is refused before the data directory is created.
  EXPECT_FALSE(std::filesystem::exists(data_dir));
}

// Another window of this program: a process of the same executable that waits until it is ended.
class OtherWindow {
 public:
  // In the child fork returns 0, and the child stays in this constructor until it is killed, so it
  // does not run the rest of the test a second time.
  OtherWindow() : pid_(::fork()) {
    if (pid_ == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  ~OtherWindow() { end(); }

  pid_t pid() const { return pid_; }
  std::string recovery_name() const { return "recovery-" + std::to_string(pid_) + ".json"; }

  // Waiting for the killed child removes its process entry, so its id no longer names a process.
  // The flag keeps the destructor from signalling that id again after an explicit call.
  void end() {
    if (ended_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ended_ = true;
  }

 private:
  pid_t pid_;
  bool ended_ = false;
};

// The program file a process runs, as /proc shows it to this process.
std::filesystem::path program_of(pid_t process) {
  return std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/exe");
}

TEST_F(AutosaveTest, LeavesTheFileOfAnotherRunningWindowAlone) {
  OtherWindow other;
  ASSERT_GT(other.pid(), 0);
  // Under user-mode emulation a process is shown itself as the emulated program but every other
  // process as the emulator, so no other process can be a window of the same program there.
  if (program_of(other.pid()) != program_of(::getpid())) {
    GTEST_SKIP() << "a forked copy of this process shows as " << program_of(other.pid())
                 << ", this process as " << program_of(::getpid()) << ": an emulator runs it";
  }
  std::filesystem::create_directories(data_dir);
  write_bytes(data_dir / other.recovery_name(), "their work");

  EXPECT_TRUE(call("read_autosave").json().is_null());
  ASSERT_FALSE(write("my work").is_error());
  ASSERT_FALSE(call("clear_autosave").is_error());
  EXPECT_EQ(read_bytes(data_dir / other.recovery_name()), "their work");
}

TEST_F(AutosaveTest, TakesOverTheNewestFileOfAWindowThatIsGone) {
  OtherWindow crashed;
  // From here on the process id serves only to name the file it would have left.
  crashed.end();
  std::filesystem::create_directories(data_dir);
  write_bytes(data_dir / "recovery.json", "older work of an earlier version");
  std::filesystem::last_write_time(
      data_dir / "recovery.json",
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  write_bytes(data_dir / crashed.recovery_name(), "newest work");

  EXPECT_EQ(call("read_autosave").json(), "newest work");
  EXPECT_FALSE(std::filesystem::exists(data_dir / crashed.recovery_name()));
  // The contents now lie under this process's own name, where a later clear_autosave finds them.
  EXPECT_EQ(read_bytes(recovery_file), "newest work");
  // Declined: the taken-over file goes; the older one is offered at the next start.
  ASSERT_FALSE(call("clear_autosave").is_error());
  EXPECT_EQ(call("read_autosave").json(), "older work of an earlier version");
}

}  // namespace
}  // namespace tavolux::testing
