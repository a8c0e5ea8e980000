// Any JSON to any command name: reading and checking the arguments either gives the work to do
// or a plain ArgumentError. The work itself is not run, so nothing touches the disk.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/command_table.h"

using tavolux::ArgumentError;
using tavolux::Arguments;
using tavolux::Json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto rows = tavolux::all_commands();
  if (size == 0) return 0;
  // The first byte picks the command, the rest is the arguments' JSON text.
  const auto& row = rows[data[0] % rows.size()];
  Json args = Json::parse(data + 1, data + size, nullptr, false);
  if (args.is_discarded()) return 0;
  try {
    row.parse(Arguments(row.name, args, &row.arguments));
  } catch (const ArgumentError&) {
  }
  return 0;
}
