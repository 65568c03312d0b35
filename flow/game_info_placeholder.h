// The game description record of the current game, as the game files need it. The game-list
// issue builds the record; until then the current game's id is the model's save serial and a
// built record is all zeros.
#pragma once
#include <cstdint>

#include "flow/game_info.h"

// The current game's id.
uint32_t CurrentGameId();
// Builds the 519-byte record of the running game.
void BuildGameInfo(uint8_t out[kGameInfoSize]);
