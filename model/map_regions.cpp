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
// Terrain class 3 or above: the classes a land region is made of (class 3 is ship water too).
bool IsWalkableClass(int32_t x, int32_t y) { return ClassOf(x, y) >= kFirstLandClass; }
bool IsShipWater(int32_t x, int32_t y) { return ClassOf(x, y) <= kLastWaterClass; }
bool IsHostile(int32_t x, int32_t y) { return GetCellByte(kCellFlags, x, y) & kCellHostile; }
bool IsCellOnMap(PackedCell c) { return IsOnMap(PackedX(c), PackedY(c)); }

// Fills from a packed seed over the whole map.
template <class Inside, class Set>
void FillWholeMap(PackedCell seed, Inside&& inside, Set&& set) {
  SpanFill(PackedX(seed), PackedY(seed), kWholeMapMin, kWholeMapMax, inside, set);
}

// The eight neighbours in the order the nearest-water search looks at them.
constexpr int8_t kAround[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// The unseen open-sea cell nearest the seed in steps (diagonals count one, as a ship sails):
// a breadth-first search over seen open sea within the explorer's window, the seed's own cell
// whatever it is, neighbours in the order of kAround. Marks every cell it entered in
// VisitedCells; 0 when it met no unseen cell.
PackedCell NearestUnseenSea(int32_t x, int32_t y, uint8_t seenBit, bool editing) {
  const int32_t minX = PackedX(kExploreMin), minY = PackedY(kExploreMin);
  const int32_t maxX = PackedX(kExploreMax), maxY = PackedY(kExploreMax);
  if (x < minX || x > maxX || y < minY || y > maxY) return 0;
  auto unseen = [&](int32_t cx, int32_t cy) { return !editing && !(GetCellRef(cx, cy)[kCellSeen] & seenBit); };
  if (ClassOf(x, y) == kTerrainOcean && unseen(x, y)) return PackCell(x, y);
  std::vector<PackedCell> queue;
  queue.reserve(1024);
  MarkVisited(x, y);
  queue.push_back(PackCell(x, y));
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t cx = PackedX(queue[head]), cy = PackedY(queue[head]);
    for (const auto& d : kAround) {
      const int32_t nx = cx + d[0], ny = cy + d[1];
      if (nx < minX || nx > maxX || ny < minY || ny > maxY) continue;
      if (IsVisited(VisitedCells, nx, ny) || ClassOf(nx, ny) != kTerrainOcean) continue;
      if (unseen(nx, ny)) return PackCell(nx, ny);
      MarkVisited(nx, ny);
      queue.push_back(PackCell(nx, ny));
    }
  }
  return 0;
}
}  // namespace

namespace {
// The memo of one computer turn (BeginRegionMemo): the land masses, labelled on first use, and
// per seat and kind of explorer the cells of regions whose fill found nothing left to see. It
// holds while no cell's passage changes (NoteCellPassageChange); what a seat has seen only grows
// within a turn, and a region with nothing unseen stays so.
uint32_t gCellPassageChanges = 0;

struct RegionMemo {
  bool on = false;
  uint32_t passage = 0;
  bool labelled = false;
  uint16_t land[kMapSide * kMapSide];  // a land mass's number from 1, 0 for other cells
  // The cells of class 3 or more (a bit each, row by row) that land was numbered from: while
  // they are the same, so are the land masses, from one turn to the next.
  bool landKept = false;
  uint8_t walkable[kMapSide * kMapSide / 8];
  bool anySeen[kSeenSeats][2];
  uint8_t seen[kSeenSeats][2][kVisitedBytes];
  // IsReachableWithinExplored's regions (per kind: 0 land, 1 sea) of reachSeat while the seen
  // bits stand at reachSeen: each cell of a region filled so far holds the region's number.
  // Numbers below reachFirst belong to forgotten regions.
  int32_t reachSeat = -1;
  uint32_t reachSeen = 0;
  uint16_t reachFirst[2] = {1, 1};
  uint16_t reachNext[2] = {0, 0};
  uint16_t reach[2][kMapSide * kMapSide];
};
RegionMemo gMemo;

// Starts the kind's numbers afresh, clearing the cells once the numbers run out.
void WipeReach(RegionMemo& m, int32_t kind) {
  std::memset(m.reach[kind], 0, sizeof m.reach[kind]);
  m.reachNext[kind] = 0;
  m.reachFirst[kind] = 1;
}

void ForgetReach(RegionMemo& m) {
  m.reachSeat = -1;
  for (int32_t kind = 0; kind < 2; ++kind) {
    if (m.reachNext[kind] >= 0xfffd)
      WipeReach(m, kind);
    else
      m.reachFirst[kind] = uint16_t(m.reachNext[kind] + 1);
  }
}

void ForgetMemo() {
  gMemo.passage = gCellPassageChanges;
  gMemo.labelled = false;
  for (auto& seat : gMemo.anySeen) seat[0] = seat[1] = false;
  ForgetReach(gMemo);
}

// The memo when it is on and still holds, else null.
RegionMemo* LiveMemo() {
  if (!gMemo.on || !gMapCells) return nullptr;
  if (gMemo.passage != gCellPassageChanges) ForgetMemo();
  return &gMemo;
}

// Numbers the land masses (four-connected cells of class 3 or more) once.
void LabelLandMasses(RegionMemo& m) {
  if (m.labelled) return;
  m.labelled = true;
  uint8_t walkable[sizeof m.walkable] = {};
  for (int32_t i = 0; i < kMapSide * kMapSide; ++i)
    if ((gMapCells[i * kCellBytes + kCellTerrain] & kTerrainClassMask) >= kFirstLandClass)
      walkable[i >> 3] = uint8_t(walkable[i >> 3] | (1u << (i & 7)));
  if (m.landKept && std::memcmp(walkable, m.walkable, sizeof walkable) == 0) return;
  std::memcpy(m.walkable, walkable, sizeof walkable);
  m.landKept = true;
  std::memset(m.land, 0, sizeof m.land);
  std::vector<int32_t> stack;
  uint16_t next = 0;
  for (int32_t i = 0; i < kMapSide * kMapSide; ++i) {
    if (m.land[i] || !IsWalkableClass(i % kMapSide, i / kMapSide)) continue;
    ++next;
    m.land[i] = next;
    stack.push_back(i);
    while (!stack.empty()) {
      const int32_t c = stack.back();
      stack.pop_back();
      const int32_t cx = c % kMapSide, cy = c / kMapSide;
      const int32_t around[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
      for (const auto& n : around) {
        if (!IsOnMap(n[0], n[1])) continue;
        const int32_t j = n[1] * kMapSide + n[0];
        if (m.land[j] || !IsWalkableClass(n[0], n[1])) continue;
        m.land[j] = next;
        stack.push_back(j);
      }
    }
  }
}

uint16_t LandOf(const RegionMemo& m, int32_t x, int32_t y) {
  return IsOnMap(x, y) ? m.land[y * kMapSide + x] : 0;
}

// IsUnreachableOverLand from the labels. The fill looks at the seed, at the cell below it, at
// every cell of the land mass it enters (the seed's, else that of the cell below) and at every
// cell beside one of those; the target is reachable when the fill looks at it.
int32_t UnreachableByLabels(RegionMemo& m, PackedCell from, PackedCell to) {
  if (to == from) return 0;
  LabelLandMasses(m);
  const int32_t x = PackedX(from), y = PackedY(from);
  uint16_t mass = LandOf(m, x, y);
  if (!mass && y + 1 < kMapSide) {
    if (to == PackCell(x, y + 1)) return 0;
    mass = LandOf(m, x, y + 1);
  }
  if (!mass || !IsCellOnMap(to)) return 1;
  const int32_t tx = PackedX(to), ty = PackedY(to);
  if (LandOf(m, tx, ty) == mass) return 0;
  if (IsWalkableClass(tx, ty)) return 1;
  const bool beside = LandOf(m, tx - 1, ty) == mass || LandOf(m, tx + 1, ty) == mass ||
                      LandOf(m, tx, ty - 1) == mass || LandOf(m, tx, ty + 1) == mass;
  return beside ? 0 : 1;
}

// IsReachableWithinExplored from the regions: the fill enters the seen passable region of the
// seed and that of the cell below it (the fill's two seeds), and reaches the target when the
// target lies in one of them. Each region is filled once and numbered.
int32_t ReachableByRegions(RegionMemo& m, PackedCell from, PackedCell to, int32_t seat, int32_t sea) {
  if (m.reachSeat != seat || m.reachSeen != gSeenBitsSet) {
    ForgetReach(m);
    m.reachSeat = seat;
    m.reachSeen = gSeenBitsSet;
  }
  const int32_t kind = sea ? 1 : 0;
  if (m.reachNext[kind] >= 0xfffd) WipeReach(m, kind);
  uint16_t* number = m.reach[kind];
  const uint16_t first = m.reachFirst[kind];
  const uint8_t bit = uint8_t(1u << seat);
  auto passable = [&](int32_t cx, int32_t cy) {
    const uint8_t* c = GetCellRef(cx, cy);
    if (!(c[kCellSeen] & bit)) return false;
    const int32_t cls = c[kCellTerrain] & kTerrainClassMask;
    return sea ? cls <= kLastWaterClass : cls >= kFirstLandClass;
  };
  auto regionOf = [&](int32_t x, int32_t y) -> uint16_t {
    if (!IsOnMap(x, y) || !passable(x, y)) return 0;
    if (number[y * kMapSide + x] >= first) return number[y * kMapSide + x];
    const uint16_t fresh = ++m.reachNext[kind];
    auto inside = [&](int32_t cx, int32_t cy) { return number[cy * kMapSide + cx] < first && passable(cx, cy); };
    auto set = [&](int32_t cx, int32_t cy) { number[cy * kMapSide + cx] = fresh; };
    FillWholeMap(PackCell(x, y), inside, set);
    return fresh;
  };
  const int32_t x = PackedX(from), y = PackedY(from);
  const uint16_t own = regionOf(x, y);
  const uint16_t below = regionOf(x, y + 1);
  if ((!own && !below) || !IsCellOnMap(to)) return 0;
  const uint16_t target = number[PackedY(to) * kMapSide + PackedX(to)];
  return target >= first && (target == own || target == below) ? 1 : 0;
}
}  // namespace

void ClearVisitedCells() { std::memset(VisitedCells, 0, sizeof VisitedCells); }

void NoteCellPassageChange() { ++gCellPassageChanges; }

void ClearCellHostile(int32_t x, int32_t y) {
  if (!IsOnMap(x, y) || !IsHostile(x, y)) return;
  GetCellRef(x, y)[kCellFlags] = uint8_t(GetCellRef(x, y)[kCellFlags] & ~kCellHostile);
  NoteCellPassageChange();
}

void BeginRegionMemo() {
  gMemo.on = true;
  ForgetMemo();
}

void EndRegionMemo() {
  gMemo.on = false;
  ForgetMemo();
}

PackedCell FindUnexploredCell(int32_t x, int32_t y, int32_t sea) {
  const int32_t seat = Host().GetCurrentPlayer();
  RegionMemo* memo = LiveMemo();
  const int32_t kind = sea ? 1 : 0;
  const bool memoSeat = memo && uint32_t(seat) < uint32_t(kSeenSeats) && !Host().IsScenarioEditMode();
  // A seed inside a region already found with nothing unseen finds nothing again: its fill
  // would enter the same region, all of it seen, with no way out.
  if (memoSeat && memo->anySeen[seat][kind] && x >= PackedX(kExploreMin) && x <= PackedX(kExploreMax) &&
      y >= PackedY(kExploreMin) && y <= PackedY(kExploreMax) && IsVisited(memo->seen[seat][kind], x, y))
    return 0;
  ClearVisitedCells();
  if (!gMapCells) return 0;
  PackedCell found = 0;
  const bool editing = Host().IsScenarioEditMode() != 0;
  const uint8_t seenBit = uint32_t(seat) < uint32_t(kSeenSeats) ? uint8_t(1u << seat) : 0;
  if (sea) {
    found = NearestUnseenSea(x, y, seenBit, editing);
  } else {
    auto inside = [&](int32_t cx, int32_t cy) {
      if (found || IsVisited(VisitedCells, cx, cy) || !IsWalkableClass(cx, cy) || IsHostile(cx, cy)) return false;
      if (!editing && !(GetCellRef(cx, cy)[kCellSeen] & seenBit)) {
        found = PackCell(cx, cy);
        return false;
      }
      return true;
    };
    SpanFill(x, y, kExploreMin, kExploreMax, inside, MarkVisited);
  }
  if (memoSeat && !found) {
    uint8_t* seen = memo->seen[seat][kind];
    if (!memo->anySeen[seat][kind]) std::memset(seen, 0, kVisitedBytes);
    memo->anySeen[seat][kind] = true;
    for (int32_t i = 0; i < kVisitedBytes; ++i) seen[i] = uint8_t(seen[i] | VisitedCells[i]);
  }
  return found;
}

int32_t LandMassSize(int32_t x, int32_t y, int32_t limit, int32_t avoidHostile) {
  ClearVisitedCells();
  if (!gMapCells) return 0;
  int32_t count = 0;
  auto inside = [&](int32_t cx, int32_t cy) {
    if (limit && count >= limit) return false;
    if (IsVisited(VisitedCells, cx, cy) || !IsWalkableClass(cx, cy)) return false;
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
  if (RegionMemo* memo = LiveMemo()) return IsCellOnMap(from) ? UnreachableByLabels(*memo, from, to) : 1;
  ClearVisitedCells();
  if (!gMapCells || !IsCellOnMap(from)) return 1;
  bool tested = false;
  auto inside = [&](int32_t cx, int32_t cy) {
    if (tested) return false;
    if (PackCell(cx, cy) == to) {
      tested = true;
      return false;
    }
    return !IsVisited(VisitedCells, cx, cy) && IsWalkableClass(cx, cy);
  };
  FillWholeMap(from, inside, MarkVisited);
  return tested ? 0 : 1;
}

void MarkLandMass(PackedCell cell) {
  if (!gMapCells || !IsCellOnMap(cell)) return;
  auto inside = [](int32_t cx, int32_t cy) {
    return !IsVisited(VisitedCells, cx, cy) && IsWalkableClass(cx, cy);
  };
  FillWholeMap(cell, inside, MarkVisited);
}

int32_t IsReachableWithinExplored(PackedCell from, PackedCell to, int32_t seat, int32_t sea) {
  RegionMemo* memo = LiveMemo();
  if (memo && IsCellOnMap(from) && uint32_t(seat) < uint32_t(kSeenSeats) && !Host().IsScenarioEditMode())
    return ReachableByRegions(*memo, from, to, seat, sea);
  ClearVisitedCells();
  if (!gMapCells || !IsCellOnMap(from)) return 0;
  bool reached = false;
  auto inside = [&](int32_t cx, int32_t cy) {
    if (reached || IsVisited(VisitedCells, cx, cy) || !IsCellSeen(seat, cx, cy)) return false;
    if (!(sea ? IsShipWater(cx, cy) : IsWalkableClass(cx, cy))) return false;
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
