// The game flow's operations that the map screen calls: the playing seat, the running game's
// status, the game-copy conflict check, the credits and the final score, saving. The turn
// pipeline builds them; until then they keep the least state the map screen needs and count
// their calls.
#pragma once
#include <cstdint>

// The playing seat lives with turn processing.
#include "flow/turn_process.h"
// The status of the running game's description record: 1 once the game has ended.
int32_t RunningGameStatus();
void SetRunningGameStatus(int32_t status);
// Nonzero while the scenario editor runs (never yet).
int32_t ScenarioEditActive();
void SetScenarioEditActive(int32_t on);


struct GameFlowCalls {
  int32_t conflictChecks;
  int32_t credits;
};
GameFlowCalls& FlowCalls();
