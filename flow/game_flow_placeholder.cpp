/*
 * Keeps the running game's status in a file-local integer, passes the scenario-edit flag through
 * to the setup menu and hands out one shared record of call counts.
 */
#include "flow/game_flow_placeholder.h"

#include "flow/setup_menu.h"

namespace {
int32_t gStatus = 0;

GameFlowCalls gCalls{};
}  // namespace

int32_t RunningGameStatus() { return gStatus; }
void SetRunningGameStatus(int32_t status) { gStatus = status; }
int32_t ScenarioEditActive() { return IsScenarioEditMode(); }
void SetScenarioEditActive(int32_t on) { SetScenarioEditMode(on); }
GameFlowCalls& FlowCalls() { return gCalls; }
