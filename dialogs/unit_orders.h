// Orders that reach units from the map keys and the unit window without a dialog of their
// own: fortifying, unloading and the start of a colony's founding, whose name dialog shows a
// marker on the map where the colony will stand; and the marker key.
#pragma once
#include <cstdint>

class Button;

// Order 6 for every unit of the playing seat of the class (keys F9 and F10). 0.
int32_t FortifyUnitsOfClass(int32_t unitClass);
// With a button the unit window's unit, with null the first selected unit. Order 6 toggles
// fortifying, order 5 starts a founding, any other order is set. 0.
int32_t OrderFortifyOrFound(Button* button, int32_t order);
// Moves onto the map everything the unit carries that may leave it. 0.
int32_t UnloadAll(Button* button = nullptr, int32_t unused = 0);
// The order target cell: from a world point (the map's target click), or a cell.
int32_t SetOrderTarget(int32_t worldX, int32_t worldY);
void SetOrderTargetCell(int32_t cellX, int32_t cellY);
void GetOrderTargetCell(int32_t* cellX, int32_t* cellY);
// The founding dialog, with the marker on the order target cell while it is open.
constexpr int32_t kFoundColonyDialogId = 23050;
int32_t FoundColonyDialog(Button* button = nullptr, int32_t mode = 0);
// Founds the colony at the order target cell and places its city centre. 0.
int32_t FoundColonyNow(const char* name);
// Key Z: the marker on the cell under the pointer, or off when it stands there already.
int32_t ToggleMapMarker();
