// The cells are one zero-filled block from the tagged allocator. OnExplore credits a land
// cell to the first seat that sees it, so the order in which commands are replayed decides
// the counts; the queue's sort fixes that order on every machine.
#include "model/map_cells.h"

#include "engine/guarded.h"
#include "engine/memory.h"
#include "model/building.h"
#include "model/command_record.h"
#include "model/players.h"
#include "model/type_tables.h"
#include "rules/place_names.h"

uint8_t* gMapCells = nullptr;

namespace {
constexpr int32_t kExplorePhase = 1;
constexpr int32_t kExploreCellX = 4;  // record offsets
constexpr int32_t kExploreCellY = 5;
// Cells within two cells of the map's edge are never explored.
constexpr int32_t kExploreLow = 2;
constexpr int32_t kExploreHigh = kMapSide - 3;
// The lowest row whose footprint flag may change.
constexpr int32_t kFirstBuildRow = 1;

bool IsExplorable(int32_t v) { return v >= kExploreLow && v <= kExploreHigh; }

// Marks every cell of the footprint of the building covering the cell as seen by the seat.
void RevealFootprintAt(int32_t seat, int32_t x, int32_t y) {
  Building* b = FindBuildingAtCell(x, y);
  if (!b) return;
  const BuildingType* row = BuildingTypeRow(FindBuildingType(b->GetType(), b->GetLevel()));
  if (!row) return;
  const int32_t bx = WorldInt(b->x) / kWorldUnitsPerCell;
  const int32_t by = WorldInt(b->y) / kWorldUnitsPerCell;
  for (int32_t i = 0; i < row->width; ++i)
    for (int32_t j = 0; j < row->height; ++j) SetCellSeen(seat, bx + i, by + j);
}
}  // namespace

void MapCellsInit() {
  if (!gMapCells) gMapCells = static_cast<uint8_t*>(MemAlloc(kMapBytes, 0));
}

void MapCellsShutdown() {
  MemFree(gMapCells);
  gMapCells = nullptr;
}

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
  *size = kMapBytes;
  return 0;
}

void ClearMap() {
  CheckedFill(gMapCells, 0, kMapBytes, __FILE__, __LINE__);
  for (int32_t i = 0; i < kMapBytes; i += kCellBytes) gMapCells[i + kCellTerrain] = kClearedTerrain;
}

int32_t SetCellBuilt(int32_t x, int32_t y) {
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

int32_t OnExplore(int32_t phase, uint8_t* record) {
  if (phase != kExplorePhase) return 0;
  // The record may have come from another machine: a player that is no seat changes nothing.
  const int32_t seat = CommandPlayerOf(record);
  if (seat < 0 || seat >= kSeenSeats) return 0;
  const int32_t x = record[kExploreCellX];
  const int32_t y = record[kExploreCellY];
  for (int32_t dx = -1; dx <= 1; ++dx) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
      const int32_t cx = x + dx, cy = y + dy;
      if (!IsExplorable(cx) || !IsExplorable(cy)) continue;
      uint8_t* c = GetCellRef(cx, cy);
      if (c[kCellSeen] == 0 && (c[kCellTerrain] & kTerrainClassMask) != kTerrainOcean) {
        if (PlayerEconomy* economy = GetPlayerEconomy(seat)) ++economy->exploredLand;
      }
      c[kCellSeen] = uint8_t(c[kCellSeen] | (1u << seat));
      if (c[kCellFlags] & kCellSite) DiscoverSitesAtCell(seat, cx, cy);
      if (c[kCellFlags] & kCellBuilt) RevealFootprintAt(seat, cx, cy);
    }
  }
  return 0;
}
