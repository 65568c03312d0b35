#include "mapview/screen_modes_placeholder.h"

namespace {
int32_t gMapCalls[2] = {};
int32_t gCombatCalls[2] = {};
}  // namespace

void MapScreenEnter() { ++gMapCalls[1]; }
void MapScreenLeave() { ++gMapCalls[0]; }
void CombatScreenEnter() { ++gCombatCalls[1]; }
void CombatScreenLeave() { ++gCombatCalls[0]; }
int32_t MapScreenCalls(bool enter) { return gMapCalls[enter ? 1 : 0]; }
int32_t CombatScreenCalls(bool enter) { return gCombatCalls[enter ? 1 : 0]; }
void InitBattleSearch() {}
void ShutdownBattleSearch() {}
