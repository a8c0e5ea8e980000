#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "scratch_dir.h"
#include "shell/command_layer.h"

namespace tavolux::testing {

struct NoEvents : EventEmitter {
  void emit(const std::string&, const Json&) override {}
};

// The command layer as the window builds it, with the data directory inside a scratch folder.
class StorageTest : public ::testing::Test {
 protected:
  ScratchDir scratch;
  std::filesystem::path data_dir = scratch / "data" / "tavolux";
  // When set, the data directory counts as unknown and this is the shell's description.
  std::string data_dir_error;
  NoEvents events;
  CommandLayer layer{all_commands(), CommandContext{events, [this](std::string& error) {
                                                      error = data_dir_error;
                                                      return data_dir.string();
                                                    }}};

  Reply call(const std::string& name, const Json& args = Json::object()) {
    return layer.call_and_wait(name, args);
  }
};

inline ::testing::AssertionResult FailsWith(const Reply& reply, const std::string& prefix) {
  if (!reply.is_error()) {
    return ::testing::AssertionFailure() << "succeeded with " << reply.json().dump();
  }
  if (reply.error_message().rfind(prefix, 0) != 0) {
    return ::testing::AssertionFailure() << "message \"" << reply.error_message()
                                         << "\" does not begin with \"" << prefix << "\"";
  }
  return ::testing::AssertionSuccess();
}

// While alive, writes past `bytes` in any file fail with EFBIG, as they would on a full disk.
// (Tests run as root, so permissions cannot make a write fail.)
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_handler_;
};

// Text that deflate cannot shrink much, so compressing it produces output early.
inline std::string incompressible_text(std::size_t size) {
  std::string text;
  text.reserve(size);
  std::uint32_t state = 12345;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    text.push_back(static_cast<char>('!' + (state >> 24) % 90));
  }
  return text;
}

}  // namespace tavolux::testing
