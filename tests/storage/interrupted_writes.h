#pragma once

#include <string>

#include "commands/reply.h"

namespace tavolux::test {

// The arguments of the writes that are interrupted: `variant` 0 or 1 gives two different,
// complete contents, each large enough that writing it takes a while.
Json interrupted_write_args(const std::string& command, const std::string& target, int variant);

}  // namespace tavolux::test
