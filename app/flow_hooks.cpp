// The functions of the higher layers behind the flow layer's upward calls.
#include "app/hooks.h"

void InstallFlowHooks() {}
