/*
 * Only clears or looks up blocks; every turn state reads idle.
 */
#include "ai/ai_players_placeholder.h"

#include "ai/ai_state.h"

void InitAi() { ClearAiState(); }
void LoadAiStateForPlayer(int32_t seat) { (void)GetAiStateBlock(seat); }
void EndAiTurnCleanup(int32_t) {}
int32_t AiTurnState(int32_t) { return 0; }
