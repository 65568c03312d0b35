// The native tribes of the current world: one centre cell per tribe and each tribe's starting
// attitude toward each seat. The map generator draws them; the founding of a native village
// reads them.
#pragma once
#include <cstdint>

constexpr int32_t kTribeCount = 21;
constexpr int32_t kTribeSeats = 7;

struct TribeTable {
  int16_t centreX[kTribeCount];  // cell, 0..255
  int16_t centreY[kTribeCount];
  int32_t attitude[kTribeSeats][kTribeCount];  // row: seat, column: tribe
};

// The tribe table of the current world.
TribeTable& Tribes();
// Every centre at cell (0, 0) and every attitude 0.
void ClearTribes();
