// The enter and leave operations of the screen modes built in mapview/: 4 the map screen, 5 the
// combat screen; the battle AI's candidate recorder and the terrain tiles that the game's
// start-up sets up. Each issue that builds one replaces it; until then they do nothing but
// count their calls, so the start-up and mode switch can be checked.
#pragma once
#include <cstdint>

void MapScreenEnter();
void MapScreenLeave();
void CombatScreenEnter();
void CombatScreenLeave();
int32_t MapScreenCalls(bool enter);
int32_t CombatScreenCalls(bool enter);

// The battle AI's candidate recorder.
void InitBattleSearch();
void ShutdownBattleSearch();
