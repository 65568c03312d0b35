// The "Objects" row; display objects come with the per-frame redraw.
#include "engine/objects.h"

int ObjectsInit() { return 0; }
int ObjectsShutdown() { return 0; }
