#include "dialogs/map_dialogs_placeholder.h"

#include "mapview/map_view.h"
#include "mapview/minimap.h"
#include "model/thing.h"

namespace {
std::vector<DialogCall> gCalls;
void Record(const char* name, int32_t a = 0, int32_t b = 0, int32_t c = 0) { gCalls.push_back({name, a, b, c}); }
int32_t IdOf(Thing* thing) { return thing ? thing->GetId() : -1; }
}  // namespace

std::vector<DialogCall>& MapDialogCalls() { return gCalls; }
int32_t CountDialogCalls(const char* name) {
  int32_t n = 0;
  for (const DialogCall& c : gCalls) n += c.name == name;
  return n;
}

// Opens the overview window at the bottom left, once, and puts its frame on the view.
void OpenMiniMapWindow() {
  Record("OpenMiniMapWindow");
  if (!MapFindMinimap()) WinSetAdviceTopic(MapOpenMinimap(0, kScreenHeight - 50), kMinimapAdviceTopic);
  MapSyncMinimapFrame();
}
void OpenStatusPanel() { Record("OpenStatusPanel"); }
void OpenUnitWindow(Thing* unit) { Record("OpenUnitWindow", IdOf(unit)); }
void OpenBuildMenu() { Record("OpenBuildMenu"); }
void UnloadAll() { Record("UnloadAll"); }
void ShowNewspaperAfterTurn1() { Record("ShowNewspaperAfterTurn1"); }
void ShowUnitList(int32_t tile, int32_t mode) { Record("ShowUnitList", tile, mode); }
void UpgradeSelectedBuilding() { Record("UpgradeSelectedBuilding"); }
void OrderFortifyOrFound(int32_t order) { Record("OrderFortifyOrFound", order); }
void ToggleMapMarker() { Record("ToggleMapMarker"); }
void DipOpenDialog() { Record("DipOpenDialog"); }
void OpenTradeDialog() { Record("OpenTradeDialog"); }
void SignalUnitsOfClass(int32_t unitClass) { Record("SignalUnitsOfClass", unitClass); }
void PeriodicTips() {}
void OpenAttackWindow(Thing* unit, ThingId target, int32_t worldX, int32_t worldY) {
  gCalls.push_back({"OpenAttackWindow", IdOf(unit), target, worldX * 65536 + worldY});
}
void SetOrderTarget(int32_t worldX, int32_t worldY) { Record("SetOrderTarget", worldX, worldY); }
void RefreshColonyStockPanel() { Record("RefreshColonyStockPanel"); }
void FoundColonyDialog() { Record("FoundColonyDialog"); }
void ShowSiteInfo(int32_t site) { Record("ShowSiteInfo", site); }
void ShowSelectedBuildingPanel() { Record("ShowSelectedBuildingPanel"); }
void ShowObjectInfo(Thing* thing) { Record("ShowObjectInfo", IdOf(thing)); }
void ObjectAdviceTopic(Thing* thing) { Record("ObjectAdviceTopic", IdOf(thing)); }
void CenterMapOnObject(Thing* thing) { Record("CenterMapOnObject", IdOf(thing)); }
void SetCurrentUnit(Thing* unit) { Record("SetCurrentUnit", IdOf(unit)); }
void ShowObjectUnitList() { Record("ShowObjectUnitList"); }
void OpenEditorPlayerChoice() { Record("OpenEditorPlayerChoice"); }
void OpenEditorPlacePalette() { Record("OpenEditorPlacePalette"); }
void ShowEventAdvice(int32_t event, int32_t forced) { Record("ShowEventAdvice", event, forced); }
int32_t EditorPaletteSize() { return 1; }
