/*
 * Gives the discovery tests a scratch tree, the command layer built from the program's own table,
 * and a way to see which folders a call opened. Tests create entries by relative path, pass the
 * full paths they get back to a command and compare the JSON reply. A FolderOpenWatch must be told
 * of a folder before the call it is to observe; opened() then takes out all events queued so far,
 * so a second call reports only later ones.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "commands/command_layer.h"
#include "file_bytes.h"
#include "temp_dir.h"
#include "window_stand_ins.h"

namespace tavolux::testing {

// A scratch tree of files, folders and links, and the command layer as the window builds it.
class DiscoveryTest : public ::testing::Test {
 protected:
  test::TempDir scratch;
  test::NoEvents events;
  CommandLayer layer{all_commands(), CommandContext{events, test::no_data_dir}};

  std::string at(const std::string& relative) const { return (scratch / relative).string(); }

  std::string file(const std::string& relative) {
    test::write_bytes(scratch / relative, "");
    return at(relative);
  }
  std::string folder(const std::string& relative) {
    std::filesystem::create_directories(scratch / relative);
    return at(relative);
  }
  // The target is stored as given and need not exist. A relative one counts from the link's own
  // folder, so "." makes a loop.
  std::string link(const std::string& relative, const std::string& target) {
    std::filesystem::create_directories((scratch / relative).parent_path());
    std::filesystem::create_symlink(target, scratch / relative);
    return at(relative);
  }

  Reply call(const std::string& name, const Json& args) { return layer.call_and_wait(name, args); }

  Json expand(const std::vector<std::string>& paths) {
    Reply r = call("expand_image_paths", {{"paths", paths}});
    EXPECT_FALSE(r.is_error()) << r.error_message();
    // After a failure the caller gets a null Json, so the test can carry on to its own comparison.
    return r.is_error() ? Json() : r.json();
  }
  Json find(const std::string& folder, const std::vector<std::string>& names) {
    Reply r = call("find_named_files", {{"folder", folder}, {"names", names}});
    EXPECT_FALSE(r.is_error()) << r.error_message();
    return r.is_error() ? Json() : r.json();
  }
};

// Reports which of the watched folders were opened for listing, to see what a walk reads.
class FolderOpenWatch {
 public:
  // Non-blocking, so that the read in opened() fails once the queue is empty instead of waiting
  // for another event.
  FolderOpenWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~FolderOpenWatch() { ::close(fd_); }
  FolderOpenWatch(const FolderOpenWatch&) = delete;
  FolderOpenWatch& operator=(const FolderOpenWatch&) = delete;

  void watch(const std::string& folder) {
    int descriptor = ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    ASSERT_GE(descriptor, 0) << folder;
    folders_[descriptor] = folder;
  }

  std::set<std::string> opened() {
    std::set<std::string> out;
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len == 0) out.insert(folders_[event->wd]);  // the folder itself, no entry
        // An event's len includes the padding after its name, so this step lands on the next
        // event.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return out;
  }

 private:
  int fd_;
  std::map<int, std::string> folders_;
};

}  // namespace tavolux::testing
