// Writes the two contents of tests/storage/interrupted_writes.h to one target in turn, for ever,
// until the test kills it; prints "ready" once the first write is done, so that the test kills it
// while it writes rather than while it starts. Usage: interrupted-writer COMMAND TARGET DATA_DIR
#include <cstdio>
#include <string>

#include "app/command_table.h"
#include "commands/command_layer.h"
#include "interrupted_writes.h"
#include "window_stand_ins.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: interrupted-writer COMMAND TARGET DATA_DIR\n");
    return 2;
  }
  std::string command = argv[1], target = argv[2], data_dir = argv[3];
  tavolux::test::NoEvents events;
  tavolux::CommandLayer layer(
      tavolux::all_commands(),
      tavolux::CommandContext{events, [&](std::string&) { return data_dir; }});
  for (int variant = 1;; variant = 1 - variant) {
    tavolux::Reply reply = layer.call_and_wait(
        command, tavolux::test::interrupted_write_args(command, target, variant));
    if (reply.is_error()) {
      std::fprintf(stderr, "%s\n", reply.error_message().c_str());
      return 1;
    }
    if (variant == 1) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
}
