// The route table, command 27 and the path finder.
//
// Routes of computer-run seats are searched on every machine, so everything here is integer
// arithmetic in a fixed order. The flood's queue and grid are fixed arrays inside the finder:
// nothing is allocated during a search.
#include "rules/routes.h"

#include <cstring>

#include "engine/byte_order.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/map_regions.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/diplomacy.h"

namespace {
// Whether the key names a unit or ship of the seat.
bool IsSeatUnitKey(ThingId key, int32_t seat) {
  const Thing* keyed = FindThing(key);
  return keyed && keyed->kind == kKindUnit && keyed->owner == seat;
}

constexpr int32_t kImpassable = 200;
constexpr int32_t kUnseenCost = 4;
constexpr int32_t kWindowMargin = 10;
constexpr int32_t kCostBody = 128;  // world units per cell in a route's cost
constexpr int32_t kRouteCostPercent = 107;
constexpr int32_t kNoWindow = -1;

constexpr int32_t kCountOffset = 200;
constexpr int32_t kKindOffset = 201;
constexpr int32_t kKeyOffset = 202;
constexpr int32_t kTargetOffset = 206;
constexpr int32_t kGoalOffset = 210;

RouteRecord gRoutes[kRouteSlots] = {};
PathFinder gFinder;

// The cost of a cell for a class with no step direction.
int32_t StandCost(int32_t moveClass, int32_t x, int32_t y) {
  if (!IsOnMap(x, y)) return 255;
  return MoveCost(moveClass, GetMoveCostColumn(0, 0, GetCellTerrain(x, y)));
}

uint16_t& GridAt(PathFinder& f, int32_t col, int32_t row) {
  return f.grid[col * kPathGridSide + row];
}

bool InWindow(const PathFinder& f, int32_t x, int32_t y) {
  return f.windowLeft <= x && x <= f.windowLeft + f.windowSize && f.windowTop <= y &&
         y <= f.windowTop + f.windowSize;
}

void SetWindow(PathFinder& f, const PathRequestSlot& r, int32_t size) {
  // Only the window's columns and rows are ever read or written (its far edge too: a start or
  // goal on it is still in the window).
  const int32_t side = size + 1 < kPathGridSide ? size + 1 : kPathGridSide;
  for (int32_t col = 0; col < side; ++col) std::memset(&f.grid[col * kPathGridSide], 0, sizeof f.grid[0] * size_t(side));
  std::memset(f.floodStates, 0, sizeof f.floodStates);
  f.floodCut = 0;
  f.traceChangeCount = 0;
  f.originX = r.goalX;
  f.originY = r.goalY;
  auto corner = [size](int32_t a, int32_t b) {
    int32_t c = (a + b) / 2 - size / 2;
    if (c + size > kMapSide) c = kMapSide - size;
    if (c < 0) c = 0;
    return c;
  };
  f.windowLeft = corner(r.startX, r.goalX);
  f.windowTop = corner(r.startY, r.goalY);
  f.floodClass = r.moveClass;
  f.windowSize = size;
}

// The flood's neighbours in the order it enters them.
constexpr int8_t kFloodOrder[8][2] = {{1, 0}, {1, 1}, {1, -1}, {-1, 0}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}};
constexpr uint16_t kBlockedStep = 0xffff;

// The cost of a step onto a seen cell for one movement class, by the step's place in
// kFloodOrder and the cell's terrain byte: the movement-cost table's value with a diagonal's
// 141 %, kBlockedStep where the cell cannot be entered. Worked out once per class instead of
// per cell entered, and again whenever the class's row of the table differs from the one it
// was worked out from (another game's rules).
struct StepCosts {
  bool built = false;
  uint8_t row[kMoveCostColumns];
  uint16_t cost[8][256];
  uint16_t least[8];  // the least cost of a step in each direction, kBlockedStep for none
};
StepCosts gStepCosts[kMoveClassCount];

// The step costs of the class; null for a class outside the table (no seen cell is entered).
const StepCosts* StepCostsFor(int32_t moveClass) {
  if (moveClass < 0 || moveClass >= kMoveClassCount) return nullptr;
  StepCosts& s = gStepCosts[moveClass];
  if (s.built && std::memcmp(s.row, gMoveCostTable[moveClass], sizeof s.row) == 0) return &s;
  std::memcpy(s.row, gMoveCostTable[moveClass], sizeof s.row);
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t dx = -kFloodOrder[k][0], dy = -kFloodOrder[k][1];
    s.least[k] = kBlockedStep;
    for (int32_t terrain = 0; terrain < 256; ++terrain) {
      int32_t cost = MoveCost(moveClass, GetMoveCostColumn(dx, dy, terrain));
      if (cost >= kImpassable) {
        s.cost[k][terrain] = kBlockedStep;
        continue;
      }
      if (dx != 0 && dy != 0) cost = cost * 141 / 100;
      s.cost[k][terrain] = uint16_t(cost);
      if (cost < s.least[k]) s.least[k] = uint16_t(cost);
    }
  }
  s.built = true;
  return &s;
}

// What a step onto an unseen cell adds to the value, diagonal or not.
int32_t UnseenStep(bool diagonal) {
  const int32_t cost = diagonal ? kUnseenCost * 141 / 100 : kUnseenCost;
  return cost + cost * 15 / 10;
}

// Enters cell n (window coordinates) from f, the cell a unit at n would step onto, by the
// step k of kFloodOrder; editing is whether the scenario editor is active (every cell then
// counts as seen).
void RelaxCell(PathFinder& f, int32_t nx, int32_t ny, int32_t fx, int32_t fy, int32_t k, bool editing,
               const StepCosts* steps) {
  const int32_t mx = f.windowLeft + nx, my = f.windowTop + ny;
  if (!IsOnMap(mx, my)) return;
  const uint8_t* cell = GetCellRef(mx, my);
  if (cell[kCellFlags] & kCellHostile) return;
  const bool seen = editing || (uint32_t(f.owner) < uint32_t(kSeenSeats) && (cell[kCellSeen] & (1 << f.owner)) != 0);
  if (!seen && !f.allowUnseen) return;
  int32_t value = GridAt(f, fx, fy);
  if (seen) {
    const int32_t cost = steps ? steps->cost[k][cell[kCellTerrain]] : kBlockedStep;
    if (cost == kBlockedStep) return;
    value += cost;
  } else {
    value += UnseenStep(nx != fx && ny != fy);
  }
  // A value the grid cannot hold is never entered (only a maze of dear cells reaches it).
  if (value > 0xffff) return;
  uint16_t& g = GridAt(f, nx, ny);
  if (g != 0 && g <= value) return;
  if ((f.floodWrite + 1) % kFloodQueueSize == f.floodRead) return;
  g = uint16_t(value);
  f.floodCells[f.floodWrite][0] = uint8_t(nx);
  f.floodCells[f.floodWrite][1] = uint8_t(ny);
  f.floodStates[f.floodWrite] = 1;
  f.floodWrite = (f.floodWrite + 1) % kFloodQueueSize;
}

// One wave; false when it found nothing to do.
bool FloodWave(PathFinder& f) {
  bool changed = false;
  const bool editing = Host().IsScenarioEditMode() != 0;
  const StepCosts* steps = StepCostsFor(f.floodClass);
  // The least a step in each direction adds: a neighbour that already holds a value no more
  // than the cell's own plus that keeps its value whatever its terrain, so it is not looked at.
  int32_t least[8];
  for (int32_t k = 0; k < 8; ++k) {
    least[k] = steps ? steps->least[k] : kBlockedStep;
    if (f.allowUnseen) {
      const int32_t unseen = UnseenStep(kFloodOrder[k][0] != 0 && kFloodOrder[k][1] != 0);
      if (unseen < least[k]) least[k] = unseen;
    }
  }
  for (int32_t i = f.floodRead; i != f.floodWrite; i = (i + 1) % kFloodQueueSize) {
    if (f.floodStates[i] == 1) {
      f.floodStates[i] = 2;
      changed = true;
    } else if (f.floodStates[i] == 2) {
      const int32_t x = f.floodCells[i][0], y = f.floodCells[i][1];
      const int32_t here = GridAt(f, x, y);
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t nx = x + kFloodOrder[k][0], ny = y + kFloodOrder[k][1];
        if (nx < 0 || ny < 0 || nx >= f.windowSize || ny >= f.windowSize) continue;
        const int32_t there = GridAt(f, nx, ny);
        if (there != 0 && there <= here + least[k]) continue;
        RelaxCell(f, nx, ny, x, y, k, editing, steps);
      }
      f.floodStates[i] = 0;
      f.floodRead = i;
      changed = true;
    }
  }
  return changed;
}

// A request that cannot be met: a unit's move with no target heads straight for the goal.
void FailRequest(PathFinder& f, PathRequestSlot& r, int32_t goalX, int32_t goalY) {
  r.state = kPathFailed;
  if (f.kind != kRouteOfUnit || f.target != kNoThing) return;
  if (Unit* unit = FindUnit(f.key)) unit->SetMoveTarget(goalX * kWorldUnitsPerCell, goalY * kWorldUnitsPerCell);
}

// Changes a grid value by one during a trace, noting the change.
void TraceBump(PathFinder& f, int32_t col, int32_t row, int32_t delta) {
  const int32_t i = col * kPathGridSide + row;
  f.grid[i] = uint16_t(f.grid[i] + delta);
  if (f.traceChangeCount < int32_t(sizeof f.traceChanges / sizeof f.traceChanges[0]))
    f.traceChanges[f.traceChangeCount++] = delta > 0 ? i + 1 : -(i + 1);
}

// Takes the noted trace changes off the grid (sign -1) or puts them back (sign 1).
void ApplyTraceChanges(PathFinder& f, int32_t sign) {
  for (int32_t k = 0; k < f.traceChangeCount; ++k) {
    const int32_t c = f.traceChanges[k];
    const int32_t i = (c > 0 ? c : -c) - 1;
    f.grid[i] = uint16_t(f.grid[i] + (c > 0 ? sign : -sign));
  }
}

// The least grid value a later wave can still spread from: that of the cells waiting in the
// queue. Every value a wave writes is above it, so a value below it is final.
int32_t FloodFloor(const PathFinder& f) {
  int32_t floor = 0x10000;
  for (int32_t i = f.floodRead; i != f.floodWrite; i = (i + 1) % kFloodQueueSize) {
    if (f.floodStates[i] == 0) continue;
    const int32_t v = f.grid[f.floodCells[i][0] * kPathGridSide + f.floodCells[i][1]];
    if (v < floor) floor = v;
  }
  return floor;
}

// Runs the rest of a flood that ended early, under the trace's changes.
void FinishCutFlood(PathFinder& f) {
  if (!f.floodCut) return;
  f.floodCut = 0;
  ApplyTraceChanges(f, -1);
  while (FloodWave(f)) {
  }
  ApplyTraceChanges(f, 1);
  f.traceChangeCount = 0;
}

constexpr int32_t kTraceUnknown = -1;

// The trace over the grid. With a bound (0 or more) the flood is unfinished: every step must
// stand on a value below the bound, where each value it compares is final; else the grid is
// left as it was and the result is kTraceUnknown.
int32_t Trace(PathFinder& f, int32_t bound = -1) {
  PathRequestSlot& r = f.requests[f.ringCurrent];
  const int32_t ox = f.originX - f.windowLeft, oy = f.originY - f.windowTop;
  int32_t cx = f.startX - f.windowLeft, cy = f.startY - f.windowTop;
  f.traceChangeCount = 0;
  if (bound >= 0 && (GridAt(f, cx, cy) == 0 || GridAt(f, cx, cy) >= bound)) return kTraceUnknown;
  if (GridAt(f, cx, cy) == 0) {
    if (r.state == kPathRetry && f.windowSize == kPathMaxWindow) {
      FailRequest(f, r, f.originX, f.originY);
    } else {
      r.state = kPathRetry;
      f.originX = 0;
      f.ringCurrent = (f.ringCurrent + kPathRequestSlots - 1) % kPathRequestSlots;
    }
    return 1;
  }
  static constexpr int8_t kOrder[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                          {1, 0},  {1, 1},   {0, 1},  {-1, 1}};
  RouteRecord route{};
  int32_t count = 0;
  int32_t lastDx = 0, lastDy = 0, lastTerrain = 0;
  int32_t ring[4][2] = {};
  int32_t ringWrite = 1, ringRead = 1;
  bool arrived = false;
  for (int32_t it = 0; it < kTraceIterations; ++it) {
    if (cx == ox && cy == oy) {
      arrived = true;
      break;
    }
    int32_t best = GridAt(f, cx, cy), bx = -1, by = -1;
    if (bound >= 0 && best >= bound) {
      ApplyTraceChanges(f, -1);
      f.traceChangeCount = 0;
      return kTraceUnknown;
    }
    for (const auto& d : kOrder) {
      const int32_t nx = cx + d[0], ny = cy + d[1];
      if (nx < 0 || ny < 0 || nx >= f.windowSize || ny >= f.windowSize) continue;
      const int32_t v = GridAt(f, nx, ny);
      if (v != 0 && v <= best) {
        best = v;
        bx = nx;
        by = ny;
      }
    }
    if (bx < 0) {
      TraceBump(f, cx, cy, 1);
      continue;
    }
    const int32_t dx = cx - bx, dy = cy - by;
    const int32_t t = GetCellTerrain(f.windowLeft + bx, f.windowTop + by);
    if (dx != lastDx || dy != lastDy || t != lastTerrain) {
      route.points[count][0] = uint8_t(f.windowLeft + cx);
      route.points[count][1] = uint8_t(f.windowTop + cy);
      ++count;
      lastDx = dx;
      lastDy = dy;
      lastTerrain = t;
    }
    TraceBump(f, cx, cy, 1);
    ring[ringWrite][0] = cx;
    ring[ringWrite][1] = cy;
    ringWrite = (ringWrite + 1) % 4;
    if (ringWrite == ringRead) {
      TraceBump(f, ring[ringRead][0], ring[ringRead][1], -1);
      ringRead = (ringRead + 1) % 4;
    }
    cx = bx;
    cy = by;
    // A full route is cut at its 100th point.
    if (count == kRoutePoints) {
      arrived = true;
      break;
    }
  }
  for (int32_t i = ringRead; i != ringWrite; i = (i + 1) % 4) TraceBump(f, ring[i][0], ring[i][1], -1);
  if (!arrived) {
    r.state = kPathFailed;
    return 1;
  }
  if (count < kRoutePoints && StandCost(f.floodClass, f.originX, f.originY) < kImpassable) {
    route.points[count][0] = uint8_t(f.originX);
    route.points[count][1] = uint8_t(f.originY);
    ++count;
  }
  route.count = uint8_t(count);
  route.kind = uint8_t(f.kind);
  route.key = f.key;
  route.target = f.target;
  route.goalX = uint8_t(f.originX);
  route.goalY = uint8_t(f.originY);
  if (f.kind == kRouteOfUnit && !IsSeatUnitKey(f.key, f.owner)) {
    f.traced = route;  // a cost query: nothing to install or send
    r.state = kPathFound;
    return 1;
  }
  if (f.kind == kRouteOfUnit) {
    if (Unit* unit = FindUnit(f.key)) {
      unit->SetOrder(kOrderFollowRoute);
      unit->SetHasOrders(1);
      unit->waypoint = 0;
      unit->SetMoveTarget(WorldInt(unit->x), WorldInt(unit->y));
    }
  }
  IssueRoute(2, nullptr, f.owner, &route);
  r.state = kPathFound;
  return 1;
}

// Whether the class may enter the goal or one of its eight neighbours.
bool HasEntryAround(int32_t moveClass, int32_t goalX, int32_t goalY) {
  for (int32_t y = goalY - 1; y <= goalY + 1; ++y)
    for (int32_t x = goalX - 1; x <= goalX + 1; ++x)
      if (x > 0 && x < kMapSide && y > 0 && y < kMapSide && StandCost(moveClass, x, y) < kImpassable)
        return true;
  return false;
}

// Takes the next request; returns 0 when there is none, 1 when a flood started or the
// request ended, 2 when the trace must follow at once.
int32_t TakeRequest(PathFinder& f) {
  const int32_t next = (f.ringCurrent + 1) % kPathRequestSlots;
  if (next == f.ringWrite) return 0;
  f.ringCurrent = next;
  PathRequestSlot& r = f.requests[next];
  f.kind = r.kind;
  f.owner = r.owner;
  f.key = r.key;
  f.target = r.target;
  f.allowUnseen = r.allowUnseen;
  f.freshSearch = r.freshSearch;
  f.startX = r.startX;
  f.startY = r.startY;
  int32_t size;
  if (r.state == kPathRetry) {
    size = f.windowSize * 3;
    if (size > kPathMaxWindow) {
      size = kPathMaxWindow;
      f.allowUnseen = 0;
    }
  } else {
    const int32_t dx = r.startX - r.goalX, dy = r.startY - r.goalY;
    size = int32_t(ISqrt64(uint64_t(int64_t(dx) * dx + int64_t(dy) * dy))) + kWindowMargin;
    if (size > kPathMaxWindow) size = kPathMaxWindow;
  }
  ClearCellHostile(r.startX, r.startY);
  // A flood spreads only from a goal with a cell around it that the class may enter: from any
  // other, no window, however large, holds a route to another cell. Such a request fails at
  // once and leaves the grid as it is, for a later request to reuse.
  if ((r.startX != r.goalX || r.startY != r.goalY) && !HasEntryAround(r.moveClass, r.goalX, r.goalY)) {
    FailRequest(f, r, r.goalX, r.goalY);
    return 1;
  }
  if (!f.freshSearch && r.goalX == f.originX && r.goalY == f.originY &&
      r.moveClass == f.floodClass && InWindow(f, r.startX, r.startY) && size <= f.windowSize) {
    FinishCutFlood(f);
    return 2;
  }
  SetWindow(f, r, size);
  if (!InWindow(f, r.startX, r.startY) || !InWindow(f, r.goalX, r.goalY)) {
    // Only cells at the map's very edge can fall outside: such a request can never resolve.
    f.idle = 1;
    FailRequest(f, r, r.goalX, r.goalY);
    return 1;
  }
  const int32_t gx = r.goalX - f.windowLeft, gy = r.goalY - f.windowTop;
  f.floodCells[0][0] = uint8_t(gx);
  f.floodCells[0][1] = uint8_t(gy);
  f.floodStates[0] = 2;
  f.floodWrite = 1;
  f.floodRead = 0;
  GridAt(f, gx, gy) = 1;
  f.idle = 0;
  if (HasEntryAround(f.floodClass, r.goalX, r.goalY)) return 1;
  f.idle = 1;
  return 2;
}
}  // namespace

RouteRecord* GetRouteTable() { return gRoutes; }

void ClearRouteTable() {
  for (RouteRecord& r : gRoutes) r = RouteRecord{};
}

RouteRecord* FindRoute(uint8_t kind, ThingId key) {
  for (RouteRecord& r : gRoutes)
    if (r.kind == kind && r.key == key) return &r;
  return nullptr;
}

PathFinder& GetPathFinder() { return gFinder; }

void PathFinderInit() {
  PathFinder& f = gFinder;
  f.idle = 1;
  f.ringWrite = 1;
  f.ringCurrent = 0;
  f.originX = f.originY = kNoWindow;
  f.floodCut = 0;
  f.traceChangeCount = 0;
  for (PathRequestSlot& r : f.requests) r.key = kNoThing;
  f.traced = RouteRecord{};
  f.traced.key = kNoThing;
}

int32_t PathRequest(int32_t kind, int32_t allowUnseen, int32_t freshSearch, int32_t owner,
                    ThingId key, ThingId target, int32_t moveClass, int32_t startX,
                    int32_t startY, int32_t goalX, int32_t goalY) {
  PathFinder& f = gFinder;
  if (f.ringWrite == f.ringCurrent) return 0;
  // Finished requests with the key give way to the new one. The slot last taken keeps its
  // key only while it is still being searched: once settled it would hide the new request.
  for (int32_t i = f.ringWrite; i != f.ringCurrent; i = (i + 1) % kPathRequestSlots)
    if (f.requests[i].key == key) f.requests[i].key = kNoThing;
  PathRequestSlot& current = f.requests[f.ringCurrent];
  if (current.key == key && (current.state == kPathFound || current.state == kPathFailed))
    current.key = kNoThing;
  if (target != kNoThing) {
    if (Thing* t = FindThing(target)) {
      goalX = CellOf(t->x);
      goalY = CellOf(t->y);
    }
  }
  PathRequestSlot& r = f.requests[f.ringWrite];
  r = PathRequestSlot{kPathQueued, kind,   key,    target, owner,     allowUnseen,
                      startX,      startY, goalX,  goalY,  moveClass, freshSearch};
  f.ringWrite = (f.ringWrite + 1) % kPathRequestSlots;
  return 1;
}

int32_t PathRequestState(ThingId key) {
  for (const PathRequestSlot& r : gFinder.requests)
    if (r.key == key) return r.state;
  return 0;
}

bool PathRequestsPending() {
  for (const PathRequestSlot& r : gFinder.requests)
    if (r.key != kNoThing && (r.state == kPathQueued || r.state == kPathRetry)) return true;
  return false;
}

namespace {
int32_t SearchStep(bool drain) {
  PathFinder& f = gFinder;
  if (f.idle) {
    const int32_t taken = TakeRequest(f);
    if (taken != 2) return taken;
    return Trace(f);
  }
  const int32_t sx = f.startX - f.windowLeft, sy = f.startY - f.windowTop;
  for (int32_t wave = 0; wave < kFloodWavesPerStep; ++wave) {
    if (!FloodWave(f)) {
      f.idle = 1;
      return Trace(f);
    }
    // The route is known once the start's value is final and the trace stands on final values
    // only: the rest of the flood is kept for a request that reuses the grid.
    if (drain && InWindow(f, f.startX, f.startY) && GridAt(f, sx, sy) != 0) {
      const int32_t floor = FloodFloor(f);
      if (GridAt(f, sx, sy) < floor && Trace(f, floor) != kTraceUnknown) {
        f.idle = 1;
        f.floodCut = 1;
        return 1;
      }
    }
  }
  return 1;
}
}  // namespace

int32_t PathSearchStep() { return SearchStep(false); }

int32_t PathDrainStep() { return SearchStep(true); }

int32_t PathUnitPassStep() { return PathSearchStep(); }

int32_t PathIdleStep() {
  if (Host().GetProcessState() != 0) return 0;
  if (Host().IsComputerPlayer(Host().GetCurrentPlayer())) return 0;
  return PathSearchStep();
}

int32_t GetMoveCostColumn(int32_t dx, int32_t dy, int32_t terrain) {
  const int32_t variant = terrain & 0x38;
  switch (terrain & kTerrainClassMask) {
    case 1:
      return variant == 0x30 ? 5 : 0;
    case 2:
      return variant == 0x30 ? 6 : 1;
    case 3: {
      // A river: with its flow 3, against it 2, across it 4.
      auto along = [](int32_t d) { return d > 0 ? 3 : d < 0 ? 2 : 4; };
      switch (variant) {
        case 0x30: return 7;
        case 0x00: return along(-dy);
        case 0x08: return along(dx);
        case 0x10: return along(dy);
        case 0x18: return along(-dx);
        default: return 4;
      }
    }
    case 4:
      switch (variant) {
        case 0x10: return 9;
        case 0x18: return 10;
        case 0x28: return 11;
        case 0x30: return 12;
        default: return 8;
      }
    case 6:
      switch (variant) {
        case 0x10: return 14;
        case 0x18: return 15;
        case 0x28: return 16;
        case 0x30: return 17;
        default: return 13;
      }
    default:
      return -1;
  }
}

int32_t RouteCost(int32_t moveClass, ThingId key) {
  const RouteRecord* route = nullptr;
  for (const RouteRecord& r : gRoutes)
    if (r.kind != kRouteFree && r.key == key) {
      route = &r;
      break;
    }
  if (!route && gFinder.traced.kind != kRouteFree && gFinder.traced.key == key) route = &gFinder.traced;
  if (!route) return -1;
  const int32_t count = route->count > kRoutePoints ? kRoutePoints : route->count;
  int64_t sum = 0;
  for (int32_t j = 1; j < count; ++j) {
    const int32_t dx = route->points[j][0] - route->points[j - 1][0];
    const int32_t dy = route->points[j][1] - route->points[j - 1][1];
    const int32_t terrain = GetCellTerrain(route->points[j][0], route->points[j][1]);
    sum += int64_t(ISqrt64(uint64_t(dx * dx + dy * dy))) * kCostBody *
           MoveCost(moveClass, GetMoveCostColumn(dx, dy, terrain));
  }
  return int32_t(sum * kRouteCostPercent / 100);
}

void ReadRouteRecord(const uint8_t* body, RouteRecord* route) {
  std::memcpy(route->points, body, sizeof route->points);
  route->count = body[kCountOffset];
  route->kind = body[kKindOffset];
  route->key = ThingId(GetLe32(body + kKeyOffset));
  route->target = ThingId(GetLe32(body + kTargetOffset));
  route->goalX = body[kGoalOffset];
  route->goalY = body[kGoalOffset + 1];
}

void WriteRouteRecord(const RouteRecord& route, uint8_t* body) {
  std::memcpy(body, route.points, sizeof route.points);
  body[kCountOffset] = route.count;
  body[kKindOffset] = route.kind;
  PutLe32(body + kKeyOffset, uint32_t(route.key));
  PutLe32(body + kTargetOffset, uint32_t(route.target));
  body[kGoalOffset] = route.goalX;
  body[kGoalOffset + 1] = route.goalY;
}

int32_t IssueRoute(int32_t phase, char* /*text*/, int32_t player, const RouteRecord* route) {
  if (phase != 2 || !route) return 0;
  bool removed = false;
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (*used != 0) {
    for (uint8_t* rec = buffer; rec; rec = NextCommand(rec)) {
      if (rec[0] != kCmdRoute) continue;
      if (ThingId(GetLe32(rec + kCommandHeaderSize + kKeyOffset)) != route->key) continue;
      RemoveCommand(rec);
      removed = true;
      break;
    }
  }
  uint8_t record[kRouteCommandSize] = {};
  SetCommandHeader(record, kCmdRoute, player);
  WriteRouteRecord(*route, record + kCommandHeaderSize);
  if (route->count > 0 || !removed) {
    QueueCommand(record);
    return 0;
  }
  // The route never left this machine: clear it here and send nothing.
  for (RouteRecord& r : gRoutes) {
    if (r.kind == kRouteFree || r.key != route->key) continue;
    if (route->kind == kRouteOfUnit)
      if (Unit* unit = FindUnit(route->key)) unit->SetMoveTarget(WorldInt(unit->x), WorldInt(unit->y));
    r = RouteRecord{};
  }
  return 0;
}

int32_t IssueRouteClear(int32_t player, ThingId key) {
  RouteRecord clear{};
  clear.key = key;
  IssueRoute(2, nullptr, player, &clear);
  return -1;
}

namespace {
// Whether the seat may fill one more free slot: the free slots beyond it must cover what every
// other seat of the game still lacks of its reserve. A slot belongs to the seat whose unit its
// key names; slots whose key names no unit belong to nobody.
bool SeatMayTakeSlot(int32_t seat) {
  int32_t held[kSeatCount] = {};
  int32_t free = 0;
  for (const RouteRecord& r : gRoutes) {
    if (r.kind == kRouteFree) {
      ++free;
      continue;
    }
    const Thing* keyed = FindThing(r.key);
    if (keyed && keyed->kind == kKindUnit && keyed->owner < kSeatCount)
      ++held[keyed->owner];
  }
  int32_t owed = 0;
  const int32_t seats = GetPlayerCount() < kSeatCount ? GetPlayerCount() : kSeatCount;
  for (int32_t s = 0; s < seats; ++s)
    if (s != seat && held[s] < kRouteSeatReserve) owed += kRouteSeatReserve - held[s];
  const bool withinReserve = seat >= 0 && seat < kSeatCount && held[seat] < kRouteSeatReserve;
  return free > owed || (withinReserve && free > 0);
}
}  // namespace

int32_t OnRoute(int32_t phase, uint8_t* record) {
  if (phase != 1 || !record) return 0;
  RouteRecord route;
  ReadRouteRecord(record + kCommandHeaderSize, &route);
  const int32_t seat = CommandPlayerOf(record);
  if (route.count > kRoutePoints || route.kind > kRouteOfUnit) return -1;
  // A record touches only routes of its own seat's units; clearing a key that names nothing
  // frees at most a slot left behind by a unit that is gone.
  if (!IsSeatUnitKey(route.key, seat) && (route.count > 0 || FindThing(route.key))) return -1;
  if (route.count > 0 && route.kind != kRouteOfUnit) return -1;
  for (RouteRecord& r : gRoutes) {
    if (r.kind == kRouteFree || r.key != route.key) continue;
    if (route.kind == kRouteOfUnit)
      if (Unit* unit = FindUnit(route.key)) unit->SetMoveTarget(WorldInt(unit->x), WorldInt(unit->y));
    r = RouteRecord{};
    break;
  }
  if (route.count == 0) return 1;
  RouteRecord* slot = nullptr;
  for (RouteRecord& r : gRoutes)
    if (r.kind == kRouteFree) {
      slot = &r;
      break;
    }
  if (!slot) return 0;
  if (!SeatMayTakeSlot(seat)) return -1;
  *slot = route;
  return 1;
}

void ClearStaleRoutes() {
  for (RouteRecord& r : gRoutes) {
    if (r.kind == kRouteFree) continue;
    const Unit* unit = FindUnit(r.key);
    if (unit && (unit->orders & 0x0f) != kOrderNone && (unit->unitFlags & kUnitHasOrders)) continue;
    r.kind = kRouteFree;
    r.key = kNoThing;
  }
}

void ResetPathFinder() { PathFinderInit(); }

int32_t ScanRouteEncounters(int32_t amounts[7], ThingId things[7], int32_t player, ThingId key,
                            int32_t amount) {
  const RouteRecord* route = nullptr;
  for (const RouteRecord& r : gRoutes)
    if (r.kind != kRouteFree && r.key == key) {
      route = &r;
      break;
    }
  if (!route) return 0;
  constexpr int32_t kOwners = 7;
  int32_t order[kOwners];
  ThingId met[kOwners];
  int32_t metCount = 0;
  bool seen[kOwners] = {};
  const int32_t count = route->count > kRoutePoints ? kRoutePoints : route->count;
  for (int32_t j = 0; j + 1 < count; ++j) {
    const int32_t x0 = route->points[j][0] * kWorldUnitsPerCell;
    const int32_t y0 = route->points[j][1] * kWorldUnitsPerCell;
    const int32_t dx = (route->points[j + 1][0] - route->points[j][0]) * kWorldUnitsPerCell;
    const int32_t dy = (route->points[j + 1][1] - route->points[j][1]) * kWorldUnitsPerCell;
    const int32_t length = int32_t(ISqrt64(uint64_t(int64_t(dx) * dx + int64_t(dy) * dy)));
    int32_t sample = 0;
    for (int32_t t = 1; t <= length; t += 3, ++sample) {
      if (sample % 3 != 0) continue;
      const int32_t cx = (x0 + dx * t / length) / kWorldUnitsPerCell;
      const int32_t cy = (y0 + dy * t / length) / kWorldUnitsPerCell;
      for (int32_t n = 0; n < GetThingCount(); ++n) {
        Thing* c = ThingListAt(n).thing;
        const int32_t owner = c->owner;
        // Only seats have tolls; other owners would fall outside the tables.
        if (c->kind != kKindColony || owner == player || owner >= kOwners || seen[owner]) continue;
        if (!c->IsWithinRadius(cx, cy)) continue;
        seen[owner] = true;
        order[metCount] = owner;
        met[metCount++] = c->GetId();
      }
    }
  }
  for (int32_t i = 0; i < kOwners; ++i) amounts[i] = 0;
  int32_t remaining = amount;
  int32_t total = 0;
  for (int32_t n = 0; n < metCount; ++n) {
    const int32_t owner = order[n];
    const int32_t share = remaining * RelationSetting(DipRelation(owner, player)) / 100;
    remaining -= share;
    amounts[owner] = share;
    things[owner] = met[n];
    total += share;
  }
  return total;
}
