// The unit window's side of the unit list: the list of units it shows must be rebuilt. Until
// the unit window is built the flag is only kept.
#pragma once
#include <cstdint>

void MarkUnitListChanged();
// Nonzero after MarkUnitListChanged until read.
int32_t TakeUnitListChanged();
