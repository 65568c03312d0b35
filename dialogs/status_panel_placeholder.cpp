/*
 * Answers the object windows' status-panel calls: the panel always reads as closed, closing it
 * does nothing, a control's window can be closed, and building-list requests are only counted.
 */
#include "dialogs/status_panel_placeholder.h"

#include "engine/window.h"

namespace {
int32_t gBuildingListCalls = 0;
}

bool IsStatusPanelOpen() { return false; }
void CloseStatusPanel() {}
void CloseParentWindow(WindowObject* control) {
  if (Window* w = control ? control->GetWindow() : nullptr) w->Close();
}
void ShowBuildingList(ThingId /*colonyId*/) { ++gBuildingListCalls; }
int32_t BuildingListCalls() { return gBuildingListCalls; }
