// OnExplore credits a land cell to the first seat that sees it, so the order in which commands
// are replayed decides the counts; the queue's sort fixes that order on every machine.
#include "rules/exploration.h"

#include "model/building.h"
#include "model/command_record.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing.h"
#include "model/type_tables.h"
#include "rules/place_names.h"

namespace {
constexpr int32_t kExplorePhase = 1;
constexpr int32_t kExploreCellX = 4;  // record offsets
constexpr int32_t kExploreCellY = 5;
// Cells within two cells of the map's edge are never explored.
constexpr int32_t kExploreLow = 2;
constexpr int32_t kExploreHigh = kMapSide - 3;

bool IsExplorable(int32_t v) { return v >= kExploreLow && v <= kExploreHigh; }

// Marks every cell of the footprint of the building covering the cell as seen by the seat.
void RevealFootprintAt(int32_t seat, int32_t x, int32_t y) {
  Building* b = FindBuildingAtCell(x, y);
  if (!b) return;
  const BuildingType* row = BuildingTypeRow(FindBuildingType(b->GetType(), b->GetLevel()));
  if (!row) return;
  const int32_t bx = CellOf(b->x);
  const int32_t by = CellOf(b->y);
  for (int32_t i = 0; i < row->width; ++i)
    for (int32_t j = 0; j < row->height; ++j) SetCellSeen(seat, bx + i, by + j);
}
}  // namespace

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
      SetSeenBit(c, uint8_t(1u << seat));
      if (c[kCellFlags] & kCellSite) DiscoverSitesAtCell(seat, cx, cy);
      if (c[kCellFlags] & kCellBuilt) RevealFootprintAt(seat, cx, cy);
    }
  }
  return 0;
}
