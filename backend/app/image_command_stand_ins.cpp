#include "app/image_command_stand_ins.h"

#include <string>

namespace tavolux {

std::vector<CommandRow> image_command_stand_ins(ImageModuleLoader& module) {
  std::vector<CommandRow> rows = image_command_shapes();
  for (CommandRow& row : rows) {
    row.parse = [&module, name = std::string(row.name)](const Arguments& args) -> CommandJob {
      return [&module, name, json = args.whole()](CommandContext& context) {
        const CommandRow& own = module.command(name);
        CommandJob job;
        try {
          job = own.parse(Arguments(name, json, &own.arguments));
        } catch (const ArgumentError& e) {
          // Refused as the command layer refuses the arguments it reads itself: as they are.
          return Reply::error(e.what());
        }
        return job(context);
      };
    };
  }
  return rows;
}

}  // namespace tavolux
