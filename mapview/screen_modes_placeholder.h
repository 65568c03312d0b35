// The enter and leave operations of the combat screen (mode 5) and the battle AI's candidate
// recorder, which the game's start-up sets up. Until they are built they do nothing but count
// their calls, so the start-up and mode switch can be checked. The map screen (mode 4) is
// mapview/map_screen.h.
#pragma once
#include <cstdint>

#include "mapview/map_screen.h"

void CombatScreenEnter();
void CombatScreenLeave();
int32_t CombatScreenCalls(bool enter);

// The battle AI's candidate recorder.
void InitBattleSearch();
void ShutdownBattleSearch();
