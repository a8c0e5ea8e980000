#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "base/replacing_file.h"
#include "interrupted_writes.h"
#include "storage_fixture.h"

namespace tavolux::testing {
namespace {

// What runs the writer before its own path: nothing, or for a cross-built test the emulator
// (TAVOLUX_TEST_EMULATOR, e.g. "qemu-aarch64-static"), since the machine may not run the
// target's programs by itself.
std::vector<std::string> writer_launch() {
  const char* emulator = std::getenv("TAVOLUX_TEST_EMULATOR");
  std::vector<std::string> words;
  for (std::string_view rest = emulator ? emulator : ""; !rest.empty();) {
    std::size_t space = rest.find(' ');
    if (space != 0) words.emplace_back(rest.substr(0, space));
    rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
  }
  return words;
}

// A writer killed at any moment leaves the complete old file or the complete new one, and the
// next write removes the temporary file it left.
class KillDuringWriteTest : public StorageTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The file each command writes from process `writer`: the recovery file is the window's own.
  std::filesystem::path target(const std::string& command, pid_t writer) {
    if (command == "write_autosave")
      return data_dir / ("recovery-" + std::to_string(writer) + ".json");
    return scratch / (command == "save_text" ? "project.tvq" : "page.jpg");
  }

  // Puts `bytes` in place as a complete earlier write would have.
  static void replace_whole(const std::filesystem::path& path, const std::string& bytes) {
    ReplacingFile file;
    ASSERT_EQ(file.open(path), "");
    ASSERT_EQ(file.write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}), "");
    ASSERT_EQ(file.commit(), "");
  }

  std::string write_once(const std::string& command, const std::filesystem::path& path,
                         int variant) {
    Reply reply = call(command, test::interrupted_write_args(command, path.string(), variant));
    EXPECT_FALSE(reply.is_error()) << reply.error_message();
    return read_bytes(path);
  }

  std::vector<std::string> leftovers(const std::filesystem::path& path) {
    std::vector<std::string> names;
    std::string prefix = "." + path.filename().string() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
      std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
  }
};

TEST_P(KillDuringWriteTest, LeavesTheOldOrTheNewFileWholeAndNoLeftoverAfterTheNextWrite) {
  const std::string command = GetParam();
  // The complete contents, as a write that is not interrupted leaves them.
  std::string second = write_once(command, target(command, ::getpid()), 1);
  std::string first = write_once(command, target(command, ::getpid()), 0);
  ASSERT_NE(first, second);

  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> delay_ms(0, 150);
  int kills_with_leftover = 0;
  for (int kill_number = 0; kill_number < 20; ++kill_number) {
    std::vector<std::string> arguments = writer_launch();
    arguments.insert(arguments.end(),
                     {INTERRUPTED_WRITER, command, target(command, 0).string(), data_dir.string()});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    pid_t writer = 0;
    int spawned = posix_spawnp(&writer, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    ASSERT_EQ(spawned, 0);
    const std::filesystem::path path = target(command, writer);
    if (command == "write_autosave") replace_whole(path, first);
    char line[6] = {};
    ::read(ready[0], line, sizeof line);  // after its first write
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

    std::string now = read_bytes(path);
    EXPECT_TRUE(now == first || now == second)
        << "kill " << kill_number << ": " << now.size() << " bytes, neither complete content";
    if (!leftovers(path).empty()) ++kills_with_leftover;
    // The next write to the same target.
    if (command == "write_autosave") {
      replace_whole(path, first);
    } else {
      write_once(command, path, 0);
    }
    EXPECT_EQ(leftovers(path), std::vector<std::string>()) << "kill " << kill_number;
  }
  // Kills must land mid-write, or this test would prove little.
  EXPECT_GT(kills_with_leftover, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, KillDuringWriteTest,
                         ::testing::Values("save_text", "write_autosave", "export_collage"));

}  // namespace
}  // namespace tavolux::testing
