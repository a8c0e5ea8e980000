/*
 * Passes the process arguments to run and returns its exit status.
 */
#include "run.h"

int main(int argc, char** argv) {
  return tavolux::gtk::run(argc, argv);
}
