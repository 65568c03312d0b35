// The battle AI's candidate recorder, which the game's start-up sets up; until it is built it
// does nothing. The map screen (mode 4) is mapview/map_screen.h, the combat screen (mode 5)
// mapview/battle_screen.h.
#pragma once
#include <cstdint>

#include "mapview/battle_screen.h"
#include "mapview/map_screen.h"

// The battle AI's candidate recorder.
void InitBattleSearch();
void ShutdownBattleSearch();
