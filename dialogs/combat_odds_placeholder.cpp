/*
 * Keeps each ShowCombatOdds id in a vector that CombatOddsRequests hands out by reference.
 */
#include "dialogs/combat_odds_placeholder.h"

namespace {
std::vector<int32_t> gRequests;
}  // namespace

void ShowCombatOdds(int32_t thingId) { gRequests.push_back(thingId); }
std::vector<int32_t>& CombatOddsRequests() { return gRequests; }
