// The commands that move things: a unit or lot into a colony, unit or ship or back onto the
// map (MoveIntoContainer), and a unit straight toward a point (ApplyMoveUnit). Both take the
// issue functions' form of model/unit_commands.h.
#pragma once
#include <cstdint>

#include "model/thing.h"
#include "model/unit_commands.h"

// Results of MoveIntoContainer's posting phase.
constexpr int32_t kMoveDone = 0;
constexpr int32_t kMoveSentWalking = 1;
constexpr int32_t kMoveImpossible = -1;

// Checks (phase 1) or carries out (any other phase) moving a thing into a container, or onto
// the map with containerId -1. The posting phase acts at once on this machine without a
// command; the other machines learn a unit's new place from the unit states at the turn's end.
// A lot moved while a seat plays is also sent as command 11 with its new state, replacing the
// lot's earlier command 11 of the turn, so a replay moves it too. When the check
// finds the container too far away, the posting phase sends the thing walking to it instead
// (kMoveSentWalking). The posting phase does not repeat the check's other tests, so a caller
// checks first; it still refuses (kMoveImpossible) to move a colony's store or to put a thing
// into itself or into what it carries. player is not used. The check never moves anything.
int32_t MoveIntoContainer(int32_t phase, char* text, int32_t player, ThingId containerId,
                          ThingId thingId);
// Sends a unit straight toward the point on this machine, without queuing. Returns 0.
int32_t ApplyMoveUnit(int32_t phase, char* text, int32_t player, ThingId unitId, int32_t x,
                      int32_t y);
