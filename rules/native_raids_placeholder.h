// The natives' attacks and the mother country's raids as the battle setup reaches them; the
// raid rules build them.
#pragma once
#include <cstdint>

class Thing;

// The army size of the mother country's raiders on the colony, 6 to 38 (the least, 6, until
// built).
int32_t RaidStrength(Thing* colony);
