// The order follows the layers, bottom to top.
#include "app/hooks.h"

void InstallHooks() {
  InstallEngineHooks();
  InstallMediaHooks();
  InstallModelHooks();
  InstallRulesHooks();
  InstallFlowHooks();
  InstallDialogsHooks();
  InstallAiHooks();
  InstallMapviewHooks();
}
