// The heading of a direction on the map, as a unit's heading byte holds it.
#pragma once
#include <cstdint>

// The heading 0..255 of the vector (dx, dy), turning clockwise from up the map: 0 toward -y,
// 64 toward +x (also for (0, 0)), 127 toward +y, 191 toward -x.
int32_t DirectionOf(int32_t dx, int32_t dy);
