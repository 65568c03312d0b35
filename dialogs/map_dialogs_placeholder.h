// The dialogs and advisor operations that the map screen opens from its entry, keys, clicks
// and control bar. The dialogs are built elsewhere; until then each call is recorded by name
// with its arguments, so the map screen's tests can check what was asked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Thing;
using ThingId = int32_t;

struct DialogCall {
  std::string name;
  int32_t a, b, c;
};
// Every call so far, oldest first; tests clear it.
std::vector<DialogCall>& MapDialogCalls();
// How many recorded calls have the name.
int32_t CountDialogCalls(const char* name);

void OpenUnitWindow(Thing* unit);
void OpenBuildMenu();
void UnloadAll();
void UpgradeSelectedBuilding();
void OrderFortifyOrFound(int32_t order);
void ToggleMapMarker();
void DipOpenDialog();
void OpenTradeDialog();
void SignalUnitsOfClass(int32_t unitClass);
void PeriodicTips();
void SetOrderTarget(int32_t worldX, int32_t worldY);
void RefreshColonyStockPanel();
void FoundColonyDialog();
void ShowSelectedBuildingPanel();
void ShowObjectInfo(Thing* thing);
void ObjectAdviceTopic(Thing* thing);
void SetCurrentUnit(Thing* unit);
void OpenEditorPlayerChoice();
void OpenEditorPlacePalette();
// The advice of an event (shown through the advisor); forced shows it even when seen.
void ShowEventAdvice(int32_t event, int32_t forced);
// The editor palette's size setting (the level of placed units).
int32_t EditorPaletteSize();
