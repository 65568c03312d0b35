// Stand-in for the computer players' planning of one colony, until it exists: one pass writes
// its report (empty here) into text (kColonyTextSize bytes). The passes are counted.
#pragma once
#include <cstdint>

using ThingId = int32_t;

void RunColonyAiSteps(ThingId colonyId, char* text);
int32_t ColonyAiPasses();
