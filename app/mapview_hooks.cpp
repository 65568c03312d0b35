// The functions of the higher layers behind the mapview layer's upward calls.
#include "app/hooks.h"

void InstallMapviewHooks() {}
