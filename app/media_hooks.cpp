// The functions of the higher layers behind the media layer's upward calls.
#include "app/hooks.h"

void InstallMediaHooks() {}
