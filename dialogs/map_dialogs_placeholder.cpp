#include "dialogs/map_dialogs_placeholder.h"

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

void OpenUnitWindow(Thing* unit) { Record("OpenUnitWindow", IdOf(unit)); }
void OpenBuildMenu() { Record("OpenBuildMenu"); }
void UnloadAll() { Record("UnloadAll"); }
void UpgradeSelectedBuilding() { Record("UpgradeSelectedBuilding"); }
void OrderFortifyOrFound(int32_t order) { Record("OrderFortifyOrFound", order); }
void ToggleMapMarker() { Record("ToggleMapMarker"); }
void DipOpenDialog() { Record("DipOpenDialog"); }
void OpenTradeDialog() { Record("OpenTradeDialog"); }
void SignalUnitsOfClass(int32_t unitClass) { Record("SignalUnitsOfClass", unitClass); }
void PeriodicTips() {}
void SetOrderTarget(int32_t worldX, int32_t worldY) { Record("SetOrderTarget", worldX, worldY); }
void RefreshColonyStockPanel() { Record("RefreshColonyStockPanel"); }
void FoundColonyDialog() { Record("FoundColonyDialog"); }
void ShowSelectedBuildingPanel() { Record("ShowSelectedBuildingPanel"); }
void ShowObjectInfo(Thing* thing) { Record("ShowObjectInfo", IdOf(thing)); }
void ObjectAdviceTopic(Thing* thing) { Record("ObjectAdviceTopic", IdOf(thing)); }
void SetCurrentUnit(Thing* unit) { Record("SetCurrentUnit", IdOf(unit)); }
void OpenEditorPlayerChoice() { Record("OpenEditorPlayerChoice"); }
void OpenEditorPlacePalette() { Record("OpenEditorPlacePalette"); }
void ShowEventAdvice(int32_t event, int32_t forced) { Record("ShowEventAdvice", event, forced); }
int32_t EditorPaletteSize() { return 1; }
