// The marker that the founding dialog, the build menu and the Z key set; the terrain renderer
// draws it.
#include "dialogs/map_marker.h"

#include "engine/redraw.h"
#include "model/model_state.h"

namespace {
MapMarker gMarker = {kMapMarkerOff, -1, -1};
uint32_t gMarkerGame = 0;  // the save serial of the game the marker and the toggle were set in
int32_t gToggleX = -1, gToggleY = -1, gToggleValue = 0;
}  // namespace

const MapMarker& GetMapMarker() { return gMarker; }
void SetMapMarker(int32_t value, int32_t x, int32_t y) {
  gMarker = MapMarker{value, x, y};
  gMarkerGame = GetSaveSerial();
  RequestFullRedraw();
}

void ToggleMapMarkerAt(int32_t cellX, int32_t cellY) {
  gToggleValue = gToggleValue == 0 ? kMapMarkerRings : 0;
  if (cellX != gToggleX || cellY != gToggleY) gToggleValue = kMapMarkerRings;
  gToggleX = cellX;
  gToggleY = cellY;
  if (gToggleValue == 0) gToggleX = gToggleY = -1;
  SetMapMarker(gToggleValue == 0 ? kMapMarkerOff : kMapMarkerRings, gToggleX, gToggleY);
}

void ClearMapMarker() {
  gMarker = MapMarker{kMapMarkerOff, -1, -1};
  gMarkerGame = 0;
  gToggleX = gToggleY = -1;
  gToggleValue = 0;
}

void ForgetMapMarkerOfAnotherGame() {
  if (gMarkerGame == GetSaveSerial()) return;
  ClearMapMarker();
  SetMapMarker(kMapMarkerOff, -1, -1);
}
