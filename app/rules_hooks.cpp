// The functions of the higher layers behind the rules layer's upward calls.
#include "app/hooks.h"

void InstallRulesHooks() {}
