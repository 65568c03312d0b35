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
void ShowNewspaperAfterTurn1() { Record("ShowNewspaperAfterTurn1"); }
void ShowUnitList(int32_t tile, int32_t mode) { Record("ShowUnitList", tile, mode); }
void DipOpenDialog() { Record("DipOpenDialog"); }
void OpenTradeDialog() { Record("OpenTradeDialog"); }
void PeriodicTips() {}
void OpenAttackWindow(Thing* unit, ThingId target, int32_t worldX, int32_t worldY) {
  gCalls.push_back({"OpenAttackWindow", IdOf(unit), target, worldX * 65536 + worldY});
}
void ShowSiteInfo(int32_t site) { Record("ShowSiteInfo", site); }
void CenterMapOnObject(Thing* thing) { Record("CenterMapOnObject", IdOf(thing)); }
void SetCurrentUnit(Thing* unit) { Record("SetCurrentUnit", IdOf(unit)); }
void ShowObjectUnitList() { Record("ShowObjectUnitList"); }
void ShowEventAdvice(int32_t event, int32_t forced) { Record("ShowEventAdvice", event, forced); }
