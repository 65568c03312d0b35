// The windows of a unit meeting natives: the encounter when a unit comes upon a native
// village on its route (close or attack; on the village's own ground the natives attack and
// the only answer is to accept), and the natives' greeting to an explorer with nothing left to
// explore. A computer seat sees neither.
#pragma once
#include <cstdint>

#include "model/thing.h"

// The encounter window of a person's seat whose unit has come upon a native village; the rules
// have already stopped the unit and set the attack context (StartEncounter).
void OpenEncounterWindow(ThingId unitId, ThingId placeId);
void ShowNativeGreeting(ThingId unitId);
