// No overview window exists yet: it is never open.
#include "mapview/minimap.h"

void* MapFindMinimap() { return nullptr; }
void MinimapSetCentre(int32_t, int32_t) {}
int MinimapRenderStep() { return 0; }
