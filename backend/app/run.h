#pragma once

namespace tavolux::gtk {

// The whole program: builds the context, opens the window and runs until it is closed.
int run();

}  // namespace tavolux::gtk
