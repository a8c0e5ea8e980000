#pragma once

#include <memory>
#include <string>

#include "base/byte_sink.h"
#include "base/replacing_file.h"

namespace tavolux {

// The output file of an export. A regular file (or a new one) is written beside the target and
// renamed into place by commit(), so a failed or interrupted export leaves any earlier file of
// that name as it was. A device or pipe is written directly, since renaming would replace it.
class ExportFile : public ByteSink {
 public:
  ExportFile() = default;
  ~ExportFile() override;
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // Returns an empty string or the system's description of the failure.
  [[nodiscard]] std::string open(const std::string& path);
  [[nodiscard]] std::string write(std::span<const std::uint8_t> bytes) override;
  [[nodiscard]] bool restart() override;
  [[nodiscard]] std::string commit();

 private:
  std::string path_;
  std::unique_ptr<ReplacingFile> replacing_;
  int direct_fd_ = -1;
};

}  // namespace tavolux
