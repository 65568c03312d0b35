// The functions of the higher layers behind the engine layer's upward calls.
#include "app/hooks.h"

void InstallEngineHooks() {}
