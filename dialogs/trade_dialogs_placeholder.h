// What the trade rules need of the trade agreement dialogs, which the dialogs issue builds: the
// native trade capacity of a colony. It is small enough to stand here in its final form.
#pragma once
#include <cstdint>

class Thing;

// The units of a commodity the native villages trading with the colony take per turn: the
// villages x 3, and x 30 for gold; 0 for a null colony.
int32_t GetTradeCapacity(Thing* colony, int32_t commodity);
