// The image module's entry points; this file is built into the module alone.
#include "imaging/image_commands.h"
#include "imaging/image_module.h"
#include "render/print_composition.h"

extern "C" {

const char tavolux_image_module_version[] = TAVOLUX_VERSION;

const std::vector<tavolux::CommandRow>* tavolux_image_module_commands() {
  static const std::vector<tavolux::CommandRow> commands = tavolux::image_commands();
  return &commands;
}

bool tavolux_image_module_take_print_page(tavolux::PrintPage* page) {
  std::optional<tavolux::PrintPage> waiting = tavolux::take_print_page();
  if (!waiting) return false;
  *page = std::move(*waiting);
  return true;
}

}  // extern "C"
