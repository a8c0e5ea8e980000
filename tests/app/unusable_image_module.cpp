// A library that is no usable image module: one built for another version of the program, or one
// that lacks the commands entry.
#include "imaging/image_module.h"

extern "C" {

const char tavolux_image_module_version[] = MODULE_VERSION;

#if WITH_COMMANDS
const std::vector<tavolux::CommandRow>* tavolux_image_module_commands() {
  static const std::vector<tavolux::CommandRow> none;
  return &none;
}
#endif

}  // extern "C"
