#include "mapview/screen_modes_placeholder.h"

namespace {
int32_t gCombatCalls[2] = {};
}  // namespace

void CombatScreenEnter() { ++gCombatCalls[1]; }
void CombatScreenLeave() { ++gCombatCalls[0]; }
int32_t CombatScreenCalls(bool enter) { return gCombatCalls[enter ? 1 : 0]; }
void InitBattleSearch() {}
void ShutdownBattleSearch() {}
