// The cells are one zero-filled block from the tagged allocator.
#include "model/map_cells.h"

#include "engine/guarded.h"
#include "engine/memory.h"
#include "model/building.h"
#include "model/map_regions.h"
#include "model/type_tables.h"

uint8_t* gMapCells = nullptr;
uint32_t gSeenBitsSet = 0;

namespace {
// The lowest row whose footprint flag may change.
constexpr int32_t kFirstBuildRow = 1;

}  // namespace

void MapCellsInit() {
  // Allocates only while no block exists, so a second call keeps the current map.
  if (!gMapCells) gMapCells = static_cast<uint8_t*>(MemAlloc(kMapBytes, 0));
}

void MapCellsShutdown() {
  MemFree(gMapCells);
  // Reset so that a later MapCellsInit allocates afresh.
  gMapCells = nullptr;
}

// Integer division truncates toward zero: world x 300 gives cell 2, and -100 gives cell 0, not -1.
int32_t WorldToCell(int32_t* x, int32_t* y) {
  *x /= kWorldUnitsPerCell;
  *y /= kWorldUnitsPerCell;
  return 0;
}

int32_t CellToWorld(int32_t* x, int32_t* y) {
  *x *= kWorldUnitsPerCell;
  *y *= kWorldUnitsPerCell;
  return 0;
}

int32_t GetMapBuffer(uint8_t** buffer, int32_t* size) {
  *buffer = gMapCells;
  // The caller gets writable cells and may load terrain into them, so the region memo is told that
  // passage may change.
  NoteCellPassageChange();
  *size = kMapBytes;
  return 0;
}

void ClearMap() {
  // Every cell's terrain changes, which ends what the region memo holds.
  NoteCellPassageChange();
  CheckedFill(gMapCells, 0, kMapBytes, __FILE__, __LINE__);
  for (int32_t i = 0; i < kMapBytes; i += kCellBytes) gMapCells[i + kCellTerrain] = kClearedTerrain;
}

int32_t SetCellBuilt(int32_t x, int32_t y) {
  // Row 0 answers -2 as if off the map and is left untouched.
  if (!IsOnMap(x, y) || y < kFirstBuildRow) return kOffMap;
  uint8_t* c = GetCellRef(x, y);
  c[kCellFlags] = uint8_t(c[kCellFlags] | kCellBuilt);
  return 0;
}

int32_t ClearCellBuilt(int32_t x, int32_t y) {
  if (!IsOnMap(x, y) || y < kFirstBuildRow) return kOffMap;
  uint8_t* c = GetCellRef(x, y);
  c[kCellFlags] = uint8_t(c[kCellFlags] & ~kCellBuilt);
  return 0;
}

