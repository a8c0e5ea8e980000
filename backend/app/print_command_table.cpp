// Writes the program's table of commands, events and shared rules, as the page's contract sees
// it, to the file named by its one argument. The build runs it; the page's contract test reads it.
#include <cstdio>
#include <fstream>

#include "app_context.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.json\n", argv[0]);
    return 2;
  }
  tavolux::gtk::MainWindow* no_window = nullptr;
  auto table = tavolux::gtk::program_contract(tavolux::gtk::program_commands(no_window));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << table.dump(2) << '\n';
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
