// Scenario loading and ship arrivals. LoadScenario turns a template into a game description
// record for the new-game screens; the arrivals of the running game's scenario record come to
// each seat's start when the game passes into their turn, created through the model's game
// commands so that every machine creates the same units.
#pragma once
#include <cstdint>

#include "flow/game_info.h"

// Messages that announce an arrival for the next turn: with settlers, without.
constexpr int32_t kMsgArrivalWithSettlers = 5104;
constexpr int32_t kMsgArrivalWithoutSettlers = 5105;

// The template of every multi-player game, e-mail or network: the network new-game form makes the
// game from it, and each machine that makes the game's world reads it again.
constexpr char kMultiplayerTemplate[] = "multi.bu5";

// Reads the template (with the error box) into the running game's scenario record and fills
// info from it: 0, or the reader's failure (1) with info untouched.
int32_t LoadScenario(const char* name, GameInfo* info);

// Handles the seat's arrivals whose turn is turn + 1: announces them (announceOnly nonzero;
// nothing in the tutorial) or queues their vessel, leaders with their troops, settlers with
// their goods and explorers at the seat's start. Either way the seat's map view then opens at
// its start.
void ProcessScenarioShips(int32_t player, int32_t turn, int32_t announceOnly);
// Creates the seat's arrivals due in the next turn.
void PlaceScenarioShips(int32_t player, int32_t turn);
// Announces the seat's arrivals due in the turn after the model's current one.
void AnnounceScenarioShips(int32_t player);
