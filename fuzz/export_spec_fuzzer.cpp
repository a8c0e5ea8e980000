// The export description as the page sends it: read, then checked, never drawn.
#include <cstddef>
#include <cstdint>

#include "render/export_spec.h"

using tavolux::ArgumentError;
using tavolux::Arguments;
using tavolux::Json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Json spec = Json::parse(data, data + size, nullptr, false);
  if (spec.is_discarded()) return 0;
  try {
    tavolux::ExportSpec read =
        tavolux::read_export_spec(Arguments("export_collage", Json{{"spec", spec}}), "spec");
    // Only crashes and undefined behaviour count here; a refused description is no finding.
    static_cast<void>(tavolux::validate_export_spec(read));
    tavolux::parse_hex(read.background);
  } catch (const ArgumentError&) {
  }
  return 0;
}
