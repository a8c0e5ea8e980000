#include "storage/autosave.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/file_io.h"
#include "base/replacing_file.h"
#include "storage/text_files.h"
#include "storage/utf8_check.h"

namespace tavolux {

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
  return std::filesystem::path(directory) / "recovery.json";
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
  std::string text;
  if (int failure = read_whole_file(path, text, max_text_bytes); failure != 0) {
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
