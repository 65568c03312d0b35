// The game description record applied to the model and built from it, and its announcement to
// the other machines, as turn processing calls them. The files half of the turn pipeline builds
// them in flow/game_info.* and flow/game_list.*; until then they are kept here.
#pragma once
#include <cstdint>

struct GameInfo;

// Resets the model first when reset is nonzero; then the model takes the record's name, id,
// settings, turn, phase, CRC and version, and one player per seat in seat order.
void ApplyGameInfo(const GameInfo* info, int32_t reset);
// The record of the running game, built from the model.
void BuildGameInfoRecord(GameInfo* out);
// Announces the current game to the other machines (nothing yet).
void BroadcastCurrentGame();
