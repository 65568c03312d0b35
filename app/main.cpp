// The game program.
#include "app/hooks.h"
#include "engine/startup.h"

int main(int argc, char** argv) {
  InstallHooks();
  return GameMain(argc, argv);
}
