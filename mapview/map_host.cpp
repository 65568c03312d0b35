/*
 * Implements the model's host interface by passing each call on to the map screen, dialog and
 * game-flow functions, so the model reaches them only through this class. Most methods forward
 * unchanged. A few adapt: the thing message goes through the thing's display object, the view
 * centre is split into two outputs, and the editor building level comes from the editor colony
 * size. InstallMapModelHost registers one static instance with SetModelHost.
 */
#include "mapview/map_host.h"

#include "dialogs/advisor.h"
#include "dialogs/build_menu.h"
#include "dialogs/object_windows.h"
#include "dialogs/unit_list.h"
#include "flow/setup_lists.h"
#include "flow/turn_process.h"
#include "mapview/control_bar.h"
#include "mapview/map_screen.h"
#include "mapview/map_sprites.h"
#include "mapview/map_view.h"

void MapModelHost::SendThingObjectMessage(ThingId id, int32_t message) {
  // Nothing is posted when the thing has no display object; the message goes with a zero payload.
  if (DisplayObject* o = FindThingObject(id)) PostObjectMessage(o, message, 0);
}
void MapModelHost::ShowAdvice(int32_t topic) { ::ShowAdvice(topic); }
void MapModelHost::CloseObjectInfoWindow() { ::CloseObjectInfoWindow(); }
int32_t MapModelHost::GetEditorBuildingLevel() { return EditorColonySize; }
void MapModelHost::MapScrollToPoint(int32_t worldX, int32_t worldY) { ::MapScrollToPoint(worldX, worldY); }
void MapModelHost::RequestNextUnitCheck() { ::RequestNextUnitCheck(); }
void MapModelHost::RefreshUnitListEntry(Thing* thing, int32_t rebuild) {
  ::RefreshUnitListEntry(thing, rebuild);
}
void MapModelHost::RequestBuildingObjects() { RequestMapObjectScan(); }
int32_t MapModelHost::GetMapZoomLevel() { return MapZoomLevel(); }
void MapModelHost::GetMapViewCentre(int32_t* worldX, int32_t* worldY) {
  // The centre point's first two 16-bit entries are x and y, widened into the outputs.
  const int16_t* centre = MapCentrePoint();
  *worldX = centre[0];
  *worldY = centre[1];
}
int32_t MapModelHost::TurnSecondsUsed() { return ::TurnSecondsUsed(); }
int32_t MapModelHost::GetCurrentPlayer() { return ::GetCurrentPlayer(); }
// Taken from the stored player, not from the current player that the method above returns.
int32_t MapModelHost::GetPlayingSeat() { return GetStoredPlayer(); }
int32_t MapModelHost::GetProcessState() { return IsProcessingTurn(); }
int32_t MapModelHost::IsScenarioEditMode() { return ::IsScenarioEditMode(); }
void MapModelHost::RefreshRevealedBuilding(ThingId building, int32_t cellX, int32_t cellY, int32_t width,
                                           int32_t height) {
  RefreshRevealedBuildingObject(building, cellX, cellY, width, height);
}

void InstallMapModelHost() {
  // A function-local static, so the registered pointer stays valid for the whole run and repeated
  // calls register the same object.
  static MapModelHost host;
  SetModelHost(&host);
}
