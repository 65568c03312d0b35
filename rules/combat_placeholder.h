// The combat rules as the diplomacy messages reach them, until the combat issue builds them.
#pragma once
#include <cstdint>

// The name of a side of a fight: a seat's name, the natives' or the mother country's; null for
// an owner that has none.
const char* GetSideName(int32_t side);
