/*
 * Gives a fight side's name by passing the side to the player-name lookup.
 */
#include "rules/combat_placeholder.h"

#include "model/players.h"

const char* GetSideName(int32_t side) { return GetPlayerName(side); }
