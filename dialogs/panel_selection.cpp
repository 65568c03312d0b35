/*
 * Holds the colony and building ids that the panels read; both start at -1, meaning none.
 */
#include "dialogs/panel_selection.h"

int32_t SelectedColonyId = -1;
int32_t SelectedBuildingId = -1;
