// An exploring unit order choosing a new target. Until the unit orders are built, no new
// target is chosen.
#pragma once
#include <cstdint>

class UnitOrder;

// 1 when a new exploration target was set; here always 0.
int32_t RetargetExplorer(UnitOrder* order);
