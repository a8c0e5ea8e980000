#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "interrupted_writes.h"
#include "storage_fixture.h"

namespace tavolux::testing {
namespace {

// A writer killed at any moment leaves the complete old file or the complete new one, and the
// next write removes the temporary file it left.
class KillDuringWriteTest : public StorageTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The file each command writes.
  std::filesystem::path target(const std::string& command) {
    if (command == "write_autosave") return data_dir / "recovery.json";
    return scratch / (command == "save_text" ? "project.tvq" : "page.jpg");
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
  const std::filesystem::path path = target(command);
  // The complete contents, as a write that is not interrupted leaves them.
  std::string second = write_once(command, path, 1);
  std::string first = write_once(command, path, 0);
  ASSERT_NE(first, second);

  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> delay_ms(20, 200);
  int kills_with_leftover = 0;
  for (int kill_number = 0; kill_number < 20; ++kill_number) {
    std::string arguments[] = {INTERRUPTED_WRITER, command, path.string(), data_dir.string()};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                    arguments[3].data(), nullptr};
    pid_t writer = 0;
    ASSERT_EQ(posix_spawn(&writer, INTERRUPTED_WRITER, nullptr, nullptr, argv, environ), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

    std::string now = read_bytes(path);
    EXPECT_TRUE(now == first || now == second)
        << "kill " << kill_number << ": " << now.size() << " bytes, neither complete content";
    if (!leftovers(path).empty()) ++kills_with_leftover;
    write_once(command, path, 0);
    EXPECT_EQ(leftovers(path), std::vector<std::string>()) << "kill " << kill_number;
  }
  // Kills must land mid-write, or this test would prove little.
  EXPECT_GT(kills_with_leftover, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, KillDuringWriteTest,
                         ::testing::Values("save_text", "write_autosave", "export_collage"));

}  // namespace
}  // namespace tavolux::testing
