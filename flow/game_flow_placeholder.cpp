#include "flow/game_flow_placeholder.h"

namespace {
int32_t gSeat = -1;
int32_t gStatus = 0;
int32_t gEditor = 0;
GameFlowCalls gCalls{};
}  // namespace

void SetCurrentPlayer(int32_t seat) { gSeat = seat; }
int32_t CurrentPlayerSeat() { return gSeat; }
int32_t RunningGameStatus() { return gStatus; }
void SetRunningGameStatus(int32_t status) { gStatus = status; }
int32_t ScenarioEditActive() { return gEditor; }
void SetScenarioEditActive(int32_t on) { gEditor = on; }
void ShowGameConflictBox() { ++gCalls.conflictChecks; }
void LoadCredits() { ++gCalls.credits; }
void OnScoreButton() { ++gCalls.scores; }
void SaveGame() { ++gCalls.saves; }
GameFlowCalls& FlowCalls() { return gCalls; }
