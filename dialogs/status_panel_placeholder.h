// Stand-ins for the status panel's operations that the object windows use, until the status
// panel exists: whether it is open, closing it, closing the window that holds a control, and
// the colony's building list.
#pragma once
#include <cstdint>

class WindowObject;
using ThingId = int32_t;

// Whether the status panel is open; always false here.
bool IsStatusPanelOpen();
// Closes the status panel when it is open.
void CloseStatusPanel();
// Closes the top-level window that holds the control.
void CloseParentWindow(WindowObject* control);
// The list of the colony's buildings in the status panel; recorded for the tests.
void ShowBuildingList(ThingId colonyId);
int32_t BuildingListCalls();
