// The marker that the founding dialog, the build menu and the Z key set; the terrain renderer
// draws it.
#include "dialogs/map_marker.h"

#include "engine/redraw.h"

namespace {
MapMarker gMarker = {kMapMarkerOff, -1, -1};
}

const MapMarker& GetMapMarker() { return gMarker; }
void SetMapMarker(int32_t value, int32_t x, int32_t y) {
  gMarker = MapMarker{value, x, y};
  RequestFullRedraw();
}
