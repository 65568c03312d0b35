// The model as one unit: ModelInit makes every block the model keeps for the whole run (thing
// pool and list, map cells, command queue), loads the rules tables and puts every table into
// its empty state; ModelShutdown destroys the things and frees the blocks. Both run once per
// run, called by the "Game" row of the start-up table; each copes with the other never having
// run. New games and loaded games only reset the contents in between.
#pragma once
#include <cstdint>

// Returns its argument unchanged.
int32_t ModelInit(int32_t arg = 0);
int32_t ModelShutdown(int32_t arg = 0);
// Whether ModelInit has made the blocks and ModelShutdown has not yet freed them.
bool IsModelStarted();
