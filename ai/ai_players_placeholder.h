// The computer players' operations that turn processing calls. Until the computer players are
// built a computer seat issues nothing: its turn is idle at once, and its saved block is kept
// as it is (ai/ai_state.h).
#pragma once
#include <cstdint>

// Clears the seven state blocks; a new game's creation calls it.
void InitAi();
// Rebuilds a computer seat's state from its saved block (GetAiStateBlock).
void LoadAiStateForPlayer(int32_t seat);
// Releases a computer seat's goals and world model when its turn is handed in.
void EndAiTurnCleanup(int32_t seat);
// The seat's computer turn state: 0 idle, else running.
int32_t AiTurnState(int32_t seat);
