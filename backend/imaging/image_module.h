#pragma once

// What the image module (the shared library with the image commands) and the program that loads
// it agree on: two names the program looks up once the library is in. The program compares the
// version before it calls anything else, so that a module left over from another build is never
// used.

#include <vector>

#include "commands/command.h"

namespace tavolux {
struct PrintPage;
}

extern "C" {

// The version of the program the module was built with, as project() states it ("0.1.1").
extern const char tavolux_image_module_version[];

// The module's commands, work included, in the order of the program's table; they live as long as
// the module stays loaded.
const std::vector<tavolux::CommandRow>* tavolux_image_module_commands();

// Moves the page that `compose_print_page` drew last into `page`, once; false when none waits.
bool tavolux_image_module_take_print_page(tavolux::PrintPage* page);
}

namespace tavolux {

inline constexpr const char* image_module_version_symbol = "tavolux_image_module_version";
inline constexpr const char* image_module_commands_symbol = "tavolux_image_module_commands";
inline constexpr const char* image_module_print_page_symbol =
    "tavolux_image_module_take_print_page";
using ImageModuleCommands = decltype(&tavolux_image_module_commands);
using ImageModulePrintPage = decltype(&tavolux_image_module_take_print_page);

}  // namespace tavolux
