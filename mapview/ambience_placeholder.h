// The ambient sound director. The map-extras issue builds it; until then it only remembers the
// loop last asked for.
#pragma once
#include <cstdint>

void MapSetAmbience(int32_t loop);
// The loop last asked for and how often one was asked for (for tests).
int32_t MapAmbienceLoop();
int32_t MapAmbienceRequests();
