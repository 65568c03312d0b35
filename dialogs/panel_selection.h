// The colony and the building that the colony and building panels show, set by the map's
// clicks and by the dialogs that open a panel; -1 for none.
#pragma once
#include <cstdint>

extern int32_t SelectedColonyId;
extern int32_t SelectedBuildingId;
