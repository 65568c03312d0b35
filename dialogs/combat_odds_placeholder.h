// The combat-odds window for the selected unit against a thing, as the message views reach
// it. The dialogs build the window; until then each request is kept, for a test to read.
#pragma once
#include <cstdint>
#include <vector>

void ShowCombatOdds(int32_t thingId);
// The ids asked for so far, oldest first.
std::vector<int32_t>& CombatOddsRequests();
