// A project file's bytes: inflated (within a limit) and checked as UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/gzip.h"
#include "storage/utf8_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  // Only crashes and undefined behaviour count here; what the checks find is no finding.
  if (tavolux::gunzip_first_member(bytes, text, std::size_t{16} << 20).empty())
    static_cast<void>(tavolux::utf8_problem(text));
  static_cast<void>(tavolux::utf8_problem(bytes));
  return 0;
}
