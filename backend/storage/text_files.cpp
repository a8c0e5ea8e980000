/*
 * Reads text from plain or gzip files and saves it gzip-compressed. Reading loads the whole file,
 * chooses by its first two bytes whether to inflate it, and requires UTF-8 either way. Saving
 * streams the output of GzipWriter into a ReplacingFile and commits it last.
 */
#include "storage/text_files.h"

#include <cerrno>

#include "base/file_io.h"
#include "base/replacing_file.h"
#include "storage/gzip.h"
#include "storage/utf8_check.h"

namespace tavolux {

namespace {

// Valid UTF-8 text cannot be mistaken for gzip: 0x1F is a complete character, and 0x8B cannot
// start the next one.
bool starts_as_gzip(const std::string& bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

}  // namespace

Reply read_text(const std::string& path, std::size_t max_size) {
  std::string bytes;
  if (int failure = read_whole_file(path, bytes, max_size); failure == EFBIG) {
    return Reply::error("read " + path + ": the file is larger than " +
                        std::to_string(max_size >> 20) + " MiB");
  } else if (failure != 0) {
    return Reply::error("read " + path + ": " + system_error_text(failure));
  }
  if (starts_as_gzip(bytes)) {
    std::string text;
    // The limit applies again here, as a file within it can inflate to far more.
    std::string failure = gunzip_first_member(bytes, text, max_size);
    if (failure.empty()) failure = utf8_problem(text).value_or("");
    if (!failure.empty()) return Reply::error("decompress " + path + ": " + failure);
    return Reply::value(std::move(text));
  }
  if (auto problem = utf8_problem(bytes)) return Reply::error("decode " + path + ": " + *problem);
  return Reply::value(std::move(bytes));
}

Reply save_text(const std::string& path, const std::string& contents) {
  ReplacingFile file;
  if (std::string failure = file.open(path); !failure.empty()) {
    return Reply::error("create " + path + ": " + failure);
  }
  GzipWriter gzip(file);
  if (std::string failure = gzip.compress(contents); !failure.empty()) {
    return Reply::error("compress " + path + ": " + failure);
  }
  std::string failure = gzip.finish();
  // The commit must wait for finish, which writes the trailer that readers check.
  if (failure.empty()) failure = file.commit();
  if (!failure.empty()) return Reply::error("write " + path + ": " + failure);
  return Reply::value(nullptr);
}

}  // namespace tavolux
