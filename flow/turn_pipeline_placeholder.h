// New game ids and the game record of a file, which the set-up screens call. The files half of
// the turn pipeline builds them; until then ids come from the second generator and no file
// yields a record. Turn processing itself is flow/turn_process.h.
#pragma once
#include <cstdint>

#include "flow/turn_process.h"

struct GameInfo;

uint32_t NewGameId();
// 1 and the game record of a game or scenario file in out, or 0; here always 0.
int32_t ReadGameInfo(const char* path, GameInfo* out);
