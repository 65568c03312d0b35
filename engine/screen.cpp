// The "Screen" row. Until the graphics mode exists there is no display to open, so the row
// fails and start-up ends with its message.
#include "engine/screen.h"

int ScreenInit() { return 1; }
int ScreenShutdown() { return 0; }
