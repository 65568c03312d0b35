// The region queries over SpanFill. Each query's callbacks carry its stop rule: once a query
// has found what it looks for, every later inside test answers false, which drains the stack.
#include "model/map_regions.h"

#include <cstring>

#include "model/host.h"
#include "model/map_cells.h"

uint8_t VisitedCells[kVisitedBytes];

namespace {
constexpr PackedCell kWholeMapMin = PackCell(0, 0);
constexpr PackedCell kWholeMapMax = PackCell(kMapSide - 1, kMapSide - 1);
constexpr PackedCell kExploreMin = PackCell(4, 4);
constexpr PackedCell kExploreMax = PackCell(kMapSide - 5, kMapSide - 5);
constexpr int32_t kFirstLandClass = 3;
constexpr int32_t kLastWaterClass = 3;

int32_t ClassOf(int32_t x, int32_t y) { return GetCellTerrain(x, y) & kTerrainClassMask; }
bool IsLand(int32_t x, int32_t y) { return ClassOf(x, y) >= kFirstLandClass; }
bool IsShipWater(int32_t x, int32_t y) { return ClassOf(x, y) <= kLastWaterClass; }
bool IsHostile(int32_t x, int32_t y) { return GetCellByte(kCellFlags, x, y) & kCellHostile; }
bool IsCellOnMap(PackedCell c) { return IsOnMap(PackedX(c), PackedY(c)); }

// Fills from a packed seed over the whole map.
template <class Inside, class Set>
void FillWholeMap(PackedCell seed, Inside&& inside, Set&& set) {
  SpanFill(PackedX(seed), PackedY(seed), kWholeMapMin, kWholeMapMax, inside, set);
}
}  // namespace

void ClearVisitedCells() { std::memset(VisitedCells, 0, sizeof VisitedCells); }

PackedCell FindUnexploredCell(int32_t x, int32_t y, int32_t sea) {
  ClearVisitedCells();
  if (!gMapCells) return 0;
  const int32_t seat = Host().GetCurrentPlayer();
  PackedCell found = 0;
  auto passable = [&](int32_t cx, int32_t cy) {
    if (sea) return ClassOf(cx, cy) == kTerrainOcean;
    return IsLand(cx, cy) && !IsHostile(cx, cy);
  };
  auto inside = [&](int32_t cx, int32_t cy) {
    if (found || IsVisited(VisitedCells, cx, cy) || !passable(cx, cy)) return false;
    if (!IsCellSeen(seat, cx, cy)) {
      found = PackCell(cx, cy);
      return false;
    }
    return true;
  };
  SpanFill(x, y, kExploreMin, kExploreMax, inside, MarkVisited);
  return found;
}

int32_t LandMassSize(int32_t x, int32_t y, int32_t limit, int32_t avoidHostile) {
  ClearVisitedCells();
  if (!gMapCells) return 0;
  int32_t count = 0;
  auto inside = [&](int32_t cx, int32_t cy) {
    if (limit && count >= limit) return false;
    if (IsVisited(VisitedCells, cx, cy) || !IsLand(cx, cy)) return false;
    return !(avoidHostile && IsHostile(cx, cy));
  };
  auto set = [&](int32_t cx, int32_t cy) {
    MarkVisited(cx, cy);
    ++count;
  };
  SpanFill(x, y, kWholeMapMin, kWholeMapMax, inside, set);
  return count;
}

int32_t IsUnreachableOverLand(PackedCell from, PackedCell to) {
  ClearVisitedCells();
  if (!gMapCells || !IsCellOnMap(from)) return 1;
  bool tested = false;
  auto inside = [&](int32_t cx, int32_t cy) {
    if (tested) return false;
    if (PackCell(cx, cy) == to) {
      tested = true;
      return false;
    }
    return !IsVisited(VisitedCells, cx, cy) && IsLand(cx, cy);
  };
  FillWholeMap(from, inside, MarkVisited);
  return tested ? 0 : 1;
}

void MarkLandMass(PackedCell cell) {
  if (!gMapCells || !IsCellOnMap(cell)) return;
  auto inside = [](int32_t cx, int32_t cy) {
    return !IsVisited(VisitedCells, cx, cy) && IsLand(cx, cy);
  };
  FillWholeMap(cell, inside, MarkVisited);
}

int32_t IsReachableWithinExplored(PackedCell from, PackedCell to, int32_t seat, int32_t sea) {
  ClearVisitedCells();
  if (!gMapCells || !IsCellOnMap(from)) return 0;
  bool reached = false;
  auto inside = [&](int32_t cx, int32_t cy) {
    if (reached || IsVisited(VisitedCells, cx, cy) || !IsCellSeen(seat, cx, cy)) return false;
    if (!(sea ? IsShipWater(cx, cy) : IsLand(cx, cy))) return false;
    if (PackCell(cx, cy) == to) {
      reached = true;
      return false;
    }
    return true;
  };
  FillWholeMap(from, inside, MarkVisited);
  return reached ? 1 : 0;
}

int32_t IsCoastalLand(PackedCell cell) {
  ClearVisitedCells();
  if (!gMapCells || !IsCellOnMap(cell)) return 0;
  if (ClassOf(PackedX(cell), PackedY(cell)) == kTerrainOcean) return 1;
  bool open = false;
  auto inside = [&](int32_t cx, int32_t cy) {
    if (open || IsVisited(VisitedCells, cx, cy)) return false;
    const int32_t c = ClassOf(cx, cy);
    if (c == kTerrainOcean) {
      open = true;
      return false;
    }
    return c <= kLastWaterClass;
  };
  FillWholeMap(cell, inside, MarkVisited);
  return open ? 1 : 0;
}

void BuildReachMap(int32_t /*seat*/, PackedCell from, uint8_t* out) {
  ClearVisitedCells();
  if (gMapCells && IsCellOnMap(from)) {
    auto inside = [](int32_t cx, int32_t cy) {
      return !IsVisited(VisitedCells, cx, cy) && IsShipWater(cx, cy);
    };
    FillWholeMap(from, inside, MarkVisited);
  }
  if (out) std::memcpy(out, VisitedCells, sizeof VisitedCells);
}

int32_t InReachMap(int32_t x, int32_t y, const uint8_t* bitmap) {
  if (!bitmap) return 1;
  if (!IsOnMap(x, y)) return 0;
  return IsVisited(bitmap, x, y) ? 1 : 0;
}
