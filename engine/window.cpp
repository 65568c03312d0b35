// No windows exist yet, so the redraw's window hooks have nothing to do.
#include "engine/window.h"

void WinProcessCloseRequests() {}
void WinUpdateAll() {}
void WinDrawAll(int) {}
