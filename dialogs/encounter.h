// The windows of a unit meeting natives: the encounter when a unit comes upon a native
// village on its route (close or attack; on the village's own ground the natives attack and
// the only answer is to accept), and the word to the player that a scouting unit has stopped
// because no unexplored land is left within its reach. A computer seat sees neither.
#pragma once
#include <cstdint>

#include "model/thing.h"

// The encounter window of a person's seat whose unit has come upon a native village; the rules
// have already stopped the unit and set the attack context (StartEncounter).
void OpenEncounterWindow(ThingId unitId, ThingId placeId);
// A scouting unit with nothing left to see within reach: a small window says so, with a button
// that centres the map on the unit; a computer seat's explorer logic takes the unit back.
void ShowNativeGreeting(ThingId unitId);
