// The functions of the higher layers behind the ai layer's upward calls.
#include "app/hooks.h"

void InstallAiHooks() {}
