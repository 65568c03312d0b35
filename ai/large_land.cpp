/*
 * Scans the clamped square around the cell for the first land cell that lies on a land mass larger
 * than kLargeLandCells.
 */
#include "ai/large_land.h"

#include <algorithm>

#include "model/map_cells.h"

namespace {
constexpr int32_t kReach = 3;
constexpr int32_t kFirstCell = 3;
constexpr int32_t kLastCell = 253;
// The count stops a little above the threshold: only "more than 300" matters.
constexpr int32_t kCountLimit = kLargeLandCells + 2;
constexpr uint8_t kLandBit = 0x04;
}  // namespace

int32_t FindLargeLandNear(PackedCell cell, int32_t* outX, int32_t* outY) {
  const int32_t cx = PackedX(cell), cy = PackedY(cell);
  // For a cell at column 1, x0 = max(-2, 3) = 3 and x1 = min(4, 253) = 4.
  const int32_t x0 = std::max(cx - kReach, kFirstCell), x1 = std::min(cx + kReach, kLastCell);
  const int32_t y0 = std::max(cy - kReach, kFirstCell), y1 = std::min(cy + kReach, kLastCell);
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t y = y0; y <= y1; ++y) {
      if (!(GetCellTerrain(x, y) & kLandBit)) continue;
      // The count stops at kCountLimit (302), which is still above 300, so a large mass still
      // passes.
      if (LandMassSize(x, y, kCountLimit, 0) <= kLargeLandCells) continue;
      if (outX) *outX = x;
      if (outY) *outY = y;
      return 1;
    }
  return 0;
}
