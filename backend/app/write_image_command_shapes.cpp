// Writes the C++ source of image_command_shapes(): the image module's rows without their work,
// so that the program's table knows the image commands without loading the module. The build runs
// it with the path of the source to write as its one argument.
#include <cstdio>
#include <fstream>
#include <string>

#include "imaging/image_commands.h"

namespace {

std::string literal(const char* text) {
  return tavolux::Json(text).dump();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  std::string source =
      "// Written by the build (write_image_command_shapes.cpp) from the image module's rows.\n"
      "#include \"app/image_command_stand_ins.h\"\n\n"
      "namespace tavolux {\n\n"
      "std::vector<CommandRow> image_command_shapes() {\n"
      "  return {\n";
  for (const tavolux::CommandRow& row : tavolux::image_commands()) {
    // The stand-ins load the module on a worker: a command that runs on the caller's thread or
    // chooses its queue from its arguments cannot be one.
    if (row.mode != tavolux::CommandMode::background || row.queue) {
      std::fprintf(stderr, "%s: %s must be a background command without a queue\n", argv[0],
                   row.name);
      return 1;
    }
    source +=
        "      {.name = " + literal(row.name) + ",\n       .mode = CommandMode::background,\n";
    source += "       .arguments = {";
    for (const tavolux::ArgumentSpec& spec : row.arguments) {
      source += "{" + literal(spec.name) + ", " + literal(spec.type) + ", " +
                (spec.optional ? "true" : "false") + "}, ";
    }
    source += "},\n       .failure_prefix = " + literal(row.failure_prefix) + ",\n";
    source += std::string("       .reply = ReplyForm::") +
              (row.reply == tavolux::ReplyForm::bytes ? "bytes" : "json") + ",\n";
    source += "       .events = {";
    for (const char* event : row.events) source += literal(event) + ", ";
    source += "}},\n";
  }
  source += "  };\n}\n\n}  // namespace tavolux\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << source;
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
