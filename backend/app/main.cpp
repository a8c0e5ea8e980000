#include "run.h"

int main() {
  return tavolux::gtk::run();
}
