// The encounter window (a unit comes upon a foreign colony or village) and the greeting of
// natives to a unit that has nothing left to explore. Until the windows are built, each call
// is only kept where the tests read it.
#pragma once
#include <cstdint>

#include "model/thing.h"

void OpenEncounterWindow(ThingId unitId, ThingId placeId);
void ShowNativeGreeting(ThingId unitId);

struct EncounterCalls {
  int32_t encounters = 0;
  ThingId encounterUnit = kNoThing;
  ThingId encounterPlace = kNoThing;
  int32_t greetings = 0;
  ThingId greetedUnit = kNoThing;
};
EncounterCalls& LastEncounterCalls();
