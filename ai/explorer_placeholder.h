// The computer player's explorer, as the map dialogs reach it: a computer seat's unit that
// met natives looks for a new target instead of greeting them. Until the computer players'
// exploring is built it does nothing.
#pragma once
#include <cstdint>

using ThingId = int32_t;

void ResumeAiExplorer(ThingId unitId);
