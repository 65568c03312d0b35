#include "dialogs/encounter.h"

namespace {
EncounterCalls gCalls;
}  // namespace

EncounterCalls& LastEncounterCalls() { return gCalls; }

void OpenEncounterWindow(ThingId unitId, ThingId placeId) {
  ++gCalls.encounters;
  gCalls.encounterUnit = unitId;
  gCalls.encounterPlace = placeId;
}

void ShowNativeGreeting(ThingId unitId) {
  ++gCalls.greetings;
  gCalls.greetedUnit = unitId;
}
