// The functions of the higher layers behind the dialogs layer's upward calls.
#include "app/hooks.h"

#include "ai/colony_planning.h"
#include "ai/world_model.h"
#include "app/options_dialog.h"
#include "dialogs/host.h"
#include "mapview/ambience.h"
#include "mapview/map_input.h"
#include "mapview/map_screen.h"
#include "mapview/map_screen_hooks.h"
#include "mapview/map_sprites.h"
#include "mapview/map_view.h"
#include "mapview/minimap.h"

namespace {
// Every override but ArmMapPlacement passes its arguments straight to the map, sound, options,
// colony-planning or ai function of the same or a near name, and returns nothing of its own.
class ProgramDialogsHost : public DialogsHost {
 public:
  void MapScrollToPoint(int32_t worldX, int32_t worldY) override { ::MapScrollToPoint(worldX, worldY); }
  void MapScreenToWorld(int32_t* x, int32_t* y) override { ::MapScreenToWorld(x, y); }
  DisplayObject* FindThingObject(ThingId id) override { return ::FindThingObject(id); }
  void RequestMapObjectScan() override { ::RequestMapObjectScan(); }
  void ShowMapTip(const char* text) override { ::ShowMapTip(text); }
  void SetThingHighlight(Thing* thing, int32_t on) override { ::SetThingHighlight(thing, on); }
  // Arms a map click by writing three map globals directly: the placement type, the unit placement
  // mode, and then the flag that makes the next target click count.
  void ArmMapPlacement(int32_t type, int32_t unitPlacement) override {
    PlacementType = type;
    UnitPlacementMode = unitPlacement;
    TargetClickArmed = 1;
  }
  void DisarmTargetClick() override { ::DisarmTargetClick(); }
  void OpenMinimapWindow() override { OpenMiniMapWindow(); }
  void PlayNamedLoop(int32_t tag, int32_t on) override { MapAmbienceLoop(tag, on); }
  void PlayBuildingSound(int32_t type, int32_t native) override { ::PlayBuildingSound(type, native); }
  void StopBuildingSounds() override { ::StopBuildingSounds(); }
  void OpenOptionsDialog() override { ::OpenOptionsDialog(); }
  void RunColonyAiSteps(char* text, Colony* colony) override { ::RunColonyAiSteps(text, colony); }
  // The 0 or 1 that ResumeAiExplorerById returns (0 for an id that names no unit) is dropped,
  // since this override returns nothing.
  void ResumeAiExplorer(ThingId unitId) override { ResumeAiExplorerById(unitId); }
};

// Has static storage, so the pointer that InstallDialogsHooks hands over stays valid for the whole
// run.
ProgramDialogsHost gHost;
}  // namespace

// Until this runs, the dialogs layer has no host to call up through.
void InstallDialogsHooks() { SetDialogsHost(&gHost); }
