// The overview window (minimap). For now only what the view asks of it: whether it is open,
// moving its view frame and one rendering step.
#pragma once
#include <cstdint>

// The open overview window, or null.
void* MapFindMinimap();
void MinimapSetCentre(int32_t cellX, int32_t cellY);
// One rendering step; nonzero while there is more to render.
int MinimapRenderStep();
