// Every benchmark program starts with the layers' hooks installed, as the game program does, so
// the code it measures makes the same calls upwards that the game makes.
#include "app/hooks.h"

namespace {
const bool gHooksInstalled = (InstallHooks(), true);
}  // namespace
