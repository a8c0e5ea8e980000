/*
 * Keeps one recovery file per window process and hands work left by an ended process to a window
 * that reads later. Writing, reading and clearing all get their file from autosave_path, so they
 * agree on it through the current process id. Taking over happens only in read_autosave, and only
 * while this window has no file: after a successful write, a read returns the window's own text
 * and adopts nothing.
 */
#include "storage/autosave.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file_io.h"
#include "base/replacing_file.h"
#include "storage/text_files.h"
#include "storage/utf8_check.h"

namespace tavolux {

namespace {

constexpr std::string_view recovery_prefix = "recovery-";
constexpr std::string_view recovery_suffix = ".json";

// window_of takes this name apart again, so the two must change together: 4242 gives
// recovery-4242.json and back.
std::string recovery_name(pid_t window) {
  return std::string(recovery_prefix) + std::to_string(window) + std::string(recovery_suffix);
}

// The window a recovery file belongs to: its process id, or 0 for the one shared file that
// earlier versions wrote; nothing for a name that is no recovery file.
std::optional<pid_t> window_of(const std::string& name) {
  if (name == "recovery.json") return 0;
  std::string_view view = name;
  // Prefix and suffix cannot overlap, so both can be cut off. The shortest name to pass,
  // recovery-.json, leaves an empty text, which from_chars rejects.
  if (!view.starts_with(recovery_prefix) || !view.ends_with(recovery_suffix)) return std::nullopt;
  view.remove_prefix(recovery_prefix.size());
  view.remove_suffix(recovery_suffix.size());
  pid_t window = 0;
  auto [end, failure] = std::from_chars(view.data(), view.data() + view.size(), window);
  // The whole rest must be a positive number: 12x stops early, and a value too large for pid_t is
  // a failure. Accepting 0 would confuse the name with the shared file, and kill treats negative
  // ids as process groups.
  if (failure != std::errc() || end != view.data() + view.size() || window <= 0) {
    return std::nullopt;
  }
  return window;
}

// Follows the /proc link to the executable; empty when it cannot be read, as for lack of
// permission.
std::string program_of(pid_t process) {
  std::error_code failure;
  auto program =
      std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/exe", failure);
  return failure ? std::string() : program.string();
}

// Whether the window that writes this file still runs: its process exists and is this program
// (a process id may have been handed to another program since).
bool window_running(pid_t window) {
  // Has to precede kill, for which 0 means the caller's own process group.
  if (window == 0) return false;
  if (window == ::getpid()) return true;
  // Signal 0 only tests for existence. Another failure, such as EPERM, still means that the
  // process exists, so its program is compared next.
  if (::kill(window, 0) != 0 && errno == ESRCH) return false;
  std::string program = program_of(window);
  // A program that cannot be read counts as running, so a file in doubt stays where it is.
  return program.empty() || program == program_of(::getpid());
}

// Takes over the newest recovery file whose window is gone, renaming it to `own`. A rename is
// atomic, so two windows starting together never take the same file.
void adopt_left_work(const std::filesystem::path& directory, const std::filesystem::path& own) {
  std::error_code failure;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> left;
  for (const auto& entry : std::filesystem::directory_iterator(directory, failure)) {
    auto window = window_of(entry.path().filename().string());
    if (!window || window_running(*window) || !entry.is_regular_file(failure)) continue;
    // If the time cannot be read, the library returns the smallest one, which sorts the file last.
    left.emplace_back(entry.last_write_time(failure), entry.path());
  }
  std::sort(left.begin(), left.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  // A failed rename, for instance because another window was quicker, moves on to the next newest.
  // Files not taken stay for later windows.
  for (const auto& [time, path] : left) {
    if (::rename(path.c_str(), own.c_str()) == 0) return;
  }
}

}  // namespace

std::filesystem::path autosave_path(CommandContext& context, std::string& error) {
  std::string data_dir_error;
  std::string directory = context.data_dir(data_dir_error);
  if (!data_dir_error.empty() || directory.empty()) {
    error = "app data dir: " + (data_dir_error.empty() ? "no directory given" : data_dir_error);
    return {};
  }
  std::error_code failure;
  std::filesystem::create_directories(directory, failure);
  if (failure) {
    error = "create " + directory + ": " + failure.message();
    return {};
  }
  return std::filesystem::path(directory) / recovery_name(::getpid());
}

Reply write_autosave(CommandContext& context, const std::string& contents) {
  std::string error;
  std::filesystem::path path = autosave_path(context, error);
  if (!error.empty()) return Reply::error(error);
  ReplacingFile file;
  std::string failure = file.open(path);
  if (failure.empty()) {
    failure = file.write({reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()});
  }
  if (failure.empty()) failure = file.commit();
  if (!failure.empty()) return Reply::error("write autosave: " + failure);
  return Reply::value(nullptr);
}

Reply read_autosave(CommandContext& context) {
  std::string error;
  std::filesystem::path path = autosave_path(context, error);
  if (!error.empty()) return Reply::error(error);
  std::error_code unknown;
  // Only without a file of its own, since the rename would replace it.
  if (!std::filesystem::exists(path, unknown)) adopt_left_work(path.parent_path(), path);
  std::string text;
  if (int failure = read_whole_file(path, text, max_text_bytes); failure != 0) {
    // No file even after the attempt to adopt one is an ordinary start, not an error.
    if (failure == ENOENT) return Reply::value(nullptr);
    return Reply::error("read autosave: " + system_error_text(failure));
  }
  if (auto problem = utf8_problem(text)) return Reply::error("read autosave: " + *problem);
  return Reply::value(std::move(text));
}

Reply clear_autosave(CommandContext& context) {
  std::string error;
  std::filesystem::path path = autosave_path(context, error);
  if (!error.empty()) return Reply::error(error);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Reply::error("clear autosave: " + system_error_text(errno));
  }
  return Reply::value(nullptr);
}

}  // namespace tavolux
