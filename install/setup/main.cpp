// The setup program: runs the program's main routine with the program file's full path.
#include <climits>
#include <cstdlib>

#include "install/setup/setup.h"

int main(int argc, char** argv) {
  char path[PATH_MAX];
  if (realpath("/proc/self/exe", path)) argv[0] = path;
  return setup::SetupMain(argc, argv);
}
