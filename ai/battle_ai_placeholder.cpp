/*
 * No search is ever pending or recorded, and each decision gives up for the side to move.
 */
#include "ai/battle_ai_placeholder.h"

#include "mapview/battle_model.h"
#include "mapview/battle_rules.h"

int32_t BattleAIRunPending() { return 0; }
void BattleAIRun() { BattleAction(kActGiveUp, SideToMove(), 0); }
void RecordBattleAction(int32_t, int32_t, int32_t) {}
void ResetBattleAI() {}
