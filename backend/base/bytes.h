#pragma once

#include <cstdint>
#include <vector>

namespace tavolux {

using Bytes = std::vector<std::uint8_t>;

}  // namespace tavolux
