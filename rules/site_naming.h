// The place being named: the selected-site circle that world creation keeps while a site
// waits for its name (its cell and radius, -1 for none). For now only the circle itself.
#pragma once
#include <cstdint>

// Shows the circle around a cell; a radius of -1 hides it.
void ShowSelectedSiteRadius(int32_t x, int32_t y, int32_t radius);
// False when no place is being named; else its cell and radius.
bool NextPlaceToName(int32_t* x, int32_t* y, int32_t* radius);
