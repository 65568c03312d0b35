// The map screen's state and services that the window toolkit consults on every mouse event:
// the drag target and the armed target click (mapview/map_input.h keeps them), the edge
// scroll, and the tip line.
#pragma once
#include <cstdint>

#include "engine/surface.h"

// The pointer while the map screen drags a selection or units; y = -1 when it does not.
extern Point MapDragPoint;
// Set while the next map click is to choose a place.
extern int32_t MapPickMode;

// Scrolls the map while the pointer touches a screen edge (mapview/map_input.cpp).
void MapEdgeScroll(int32_t kind, int32_t point, int32_t buttons);
struct DisplayObject;
// Shows a text in the map screen's tip line (null or "" an empty box); does nothing outside
// the map screen. Returns the tip box's display object (mapview/map_extras.cpp).
DisplayObject* ShowMapTip(const char* text);

// The last text given to ShowMapTip ("" before the first call).
const char* LastMapTip();
