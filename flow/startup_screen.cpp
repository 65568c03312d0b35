// Placeholder until the start-up screen mode is built.
#include "flow/startup_screen.h"

void RequestSetupReopen() {}
