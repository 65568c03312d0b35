// The marker is a plain value until the windows that set it exist.
#include "dialogs/map_marker.h"

namespace {
MapMarker gMarker = {kMapMarkerOff, 0, 0};
}

const MapMarker& GetMapMarker() { return gMarker; }
void SetMapMarker(int32_t value, int32_t x, int32_t y) { gMarker = MapMarker{value, x, y}; }
