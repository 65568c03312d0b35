// The turn pipeline's entries that the set-up screens call: turn processing and loading a
// seat's turn. The turn-pipeline issue builds them; until then a new game cannot be
// made and a turn cannot be loaded, and each says so in a message box.
#pragma once
#include <cstdint>

struct GameInfo;

// The process state; 0 here: processing cannot start yet (a box says so).
int32_t StartProcess(GameInfo* info, int32_t argument);
// The state after one more step; 1 when no processing runs.
int32_t ContinueProcess();
int32_t GetProcessState();
// Rebuilds the model for the seat's turn; here it cannot (a box says so) and answers 1.
int32_t LoadPlayerTurn(int32_t seat);
// How often StartProcess and LoadPlayerTurn were called (for tests).
int32_t StartProcessCallsForTest();
int32_t LoadPlayerTurnCallsForTest();
