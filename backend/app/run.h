#pragma once

namespace tavolux::gtk {

// The whole program: builds the context, opens the window and runs until it is closed. A start
// while the program already runs hands the files in `argv` to the running window and ends.
int run(int argc, char** argv);

}  // namespace tavolux::gtk
