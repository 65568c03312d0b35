// The program's model host: how the model reaches the map screen (object messages, scrolling,
// the view, the turn clock, the next-unit check, new building objects) and the game flow's
// state (the playing seat, the scenario editor).
#pragma once
#include "model/host.h"

class MapModelHost : public ModelHost {
 public:
  void SendThingObjectMessage(ThingId id, int32_t message) override;
  void ShowAdvice(int32_t topic) override;
  void MapScrollToPoint(int32_t worldX, int32_t worldY) override;
  void RequestNextUnitCheck() override;
  void RefreshUnitListEntry(Thing* thing, int32_t rebuild) override;
  void RequestBuildingObjects() override;
  int32_t GetMapZoomLevel() override;
  void GetMapViewCentre(int32_t* worldX, int32_t* worldY) override;
  int32_t TurnSecondsUsed() override;
  int32_t GetCurrentPlayer() override;
  int32_t GetPlayingSeat() override;
  int32_t GetProcessState() override;
  int32_t IsScenarioEditMode() override;
  void RefreshRevealedBuilding(ThingId building, int32_t cellX, int32_t cellY, int32_t width,
                               int32_t height) override;
  // The object windows: a deselected thing closes an open information window, a change of a
  // thing marks the unit window's cargo for a fresh look, and the editor palette's size is
  // the level of the buildings the editor places.
  void CloseObjectInfoWindow() override;
  int32_t GetEditorBuildingLevel() override;
};

// Installs the program's host (once, at start-up).
void InstallMapModelHost();
