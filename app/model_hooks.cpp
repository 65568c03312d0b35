// The functions of the higher layers behind the model layer's upward calls.
#include "app/hooks.h"

void InstallModelHooks() {}
