#pragma once

#include <functional>

namespace tavolux::gtk {

// Runs `task` on the thread of the main loop: at once when called there, later otherwise.
void run_on_main_thread(std::function<void()> task);

}  // namespace tavolux::gtk
