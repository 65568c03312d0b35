// The turn operations: the reset of a new, loaded or reloaded game, the start of a seat's turn
// and the end-of-turn update, with the elimination test. Every machine of a game runs the
// update in the same order with the same random draws, so nothing here reads the playing seat
// or the local language.
#pragma once
#include <cstdint>

class Colony;

// Destroys every thing, empties the queue and every table (battles, offers, shipments, sites,
// relations, routes, game variables, labels), frees the seats and sets the turn fields, the
// phase and the player count to 0.
void ResetGameModel();
// The start of the seat's turn: replays its queued commands, sets its units' has-orders flags,
// marks the map for it and, before the seat has acted, runs the computer's planning.
void StartModelTurn(int32_t seat);
// The end-of-turn update, in its fixed order of 21 steps.
void ProcessModelTurn();
// From turn 8 on (not in the tutorial): dead seats leave the game while more than one human
// seat is counted; the game ends when no human seat is alive, or one seat is alive among
// several.
void CheckEliminations();
// The colony turn of step 10 for a colony owned by a seat.
void RunColonyTurn(Colony* colony);
// Destroys every thing whose owner is a seat that left the game, until a pass destroys none.
void RemoveEliminatedThings();
