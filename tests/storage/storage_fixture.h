#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/command_table.h"
#include "commands/command_layer.h"
#include "file_bytes.h"
#include "file_size_limit.h"
#include "temp_dir.h"
#include "window_stand_ins.h"

namespace tavolux::testing {

using test::FileSizeLimit;
using test::read_bytes;
using test::write_bytes;

// The command layer as the window builds it, with the data directory inside a scratch folder.
class StorageTest : public ::testing::Test {
 protected:
  test::TempDir scratch;
  std::filesystem::path data_dir = scratch / "data" / "tavolux";
  // When set, the data directory counts as unknown and this is the shell's description.
  std::string data_dir_error;
  test::NoEvents events;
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
