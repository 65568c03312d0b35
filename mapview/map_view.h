// The map view's services that the display objects' redraw uses. Until the map view renders
// terrain, world positions are taken as screen positions and the background is plain.
#pragma once
#include <cstdint>

#include "engine/surface.h"

// Converts a world position to screen coordinates in place.
void MapWorldToScreen(int16_t* x, int16_t* y);
// Redraws the map view's background into the rectangle (null: the whole view) of the surface.
int MapRedrawRect(int surface, const Rect* rect);
// Draws the terrain of a cell range (grown by one cell) within the clip (null: the screen);
// returns the screen rectangle drawn, valid until the next call.
const Rect* MapDrawRegion(int surface, const Rect* clip, const Rect* cells);
