// The colony planner's actions on buildings and units: placing, upgrading and clearing
// buildings and ordering units in the colony being planned. Every action checks with the issue
// function's first phase before it posts; the budget and the reservations are the planner's
// own bookkeeping, and the model's checks decide in the end.
#include <algorithm>

#include "ai/colony_plan.h"
#include "ai/host.h"
#include "ai/world_model.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_commands.h"
#include "model/colony_founding.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/random_names.h"
#include "model/terrain_yield.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "model/unit_production.h"

namespace {

// Shared by kNoUpgradeMask, kNoClearMask and IsBusy, so a building with any of these bits set is
// never upgraded, cleared or chosen to serve a unit order.
constexpr uint8_t kBusyMask = 0xf0;  // bits 4 to 7: busy with an order
// Flags that keep a building out of an upgrade: upgrading, marked, busy.
constexpr uint8_t kNoUpgradeMask = kBuildingUpgradeWaiting | kBuildingDemolishQueued | kBusyMask;
// Keeps marked or busy buildings out of ClearForBuilding's search; unlike kNoUpgradeMask, a
// building waiting on an upgrade can still be picked.
constexpr uint8_t kNoClearMask = kBuildingDemolishQueued | kBusyMask;
// The starting value of every best-score search, and the minimum score callers pass when any spot
// will do.
constexpr int32_t kLowestScore = -1000;

// The last fresh scan of FindFreeBuildingSpot.
struct SpotScan {
  // The half-width of the scan square around the colony cell, taken from MaxBuildingDist at each
  // fresh scan.
  int32_t radius = 0;
  int32_t cx = 0;
  int32_t cy = 0;
};
// Shared by FindFreeBuildingSpot and BlockFits: a resumed scan (nonzero start) reads the centre
// and radius left by the last fresh one, so scans for different colonies must not interleave.
SpotScan gScan;

// These types count as covering the 2 x 2 block from their anchor cell; FindBuildingAt and
// BuildOrClear use this test, not the footprint table.
bool CoversBlock(int32_t type) {
  return type == kCityCenterType || type == kCropsType || type == kDefenceType ||
         type == kTrainingType;
}

// The sequence of list nodes: the head, then its children.
template <class F>
void ForEachListNode(F f) {
  // The head is skipped when it holds no thing, and only direct children follow it; the visitor
  // returns false to stop the walk.
  ColonyPlan& p = GetColonyPlan();
  if (!p.buildings) return;
  if (p.buildings->thing && !f(static_cast<AiNode*>(p.buildings))) return;
  for (AiNode* n = p.buildings->firstChild; n; n = n->nextSibling)
    if (!f(n)) return;
}

// The cell must be on the map, seen by the owner and of shape 0. A terrainKind of 1 then asks for
// a terrain class below 4, and any other value, including the building types PlaceNewBuilding
// passes, asks for class 4 or above.
bool CellFits(int32_t x, int32_t y, int32_t terrainKind, int32_t owner) {
  if (!IsOnMap(x, y) || !IsCellSeen(owner, x, y)) return false;
  if (GetCellShape(x, y) != 0) return false;
  const int32_t terrainClass = GetCellTerrain(x, y) & kTerrainClassMask;
  return terrainKind == 1 ? terrainClass < 4 : terrainClass >= 4;
}

// Every cell of the size x size block anchored at its top-left (x, y) must be in range of the last
// scan and fit, and at most builtAllowed cells may already be built. Example: size 2 with
// builtAllowed 1 fails at the second built cell.
bool BlockFits(int32_t x, int32_t y, int32_t size, int32_t terrainKind, int32_t builtAllowed) {
  const ColonyPlan& p = GetColonyPlan();
  int32_t built = 0;
  for (int32_t i = 0; i < size; ++i)
    for (int32_t j = 0; j < size; ++j) {
      const int32_t cx = x + i, cy = y + j;
      if (!IsInRange(gScan.radius, gScan.cx, gScan.cy, cx, cy)) return false;
      if (!CellFits(cx, cy, terrainKind, p.owner)) return false;
      if (IsCellBuilt(cx, cy) && ++built > builtAllowed) return false;
    }
  return true;
}

int32_t BuildingCellX(const Building* b) { return b->CellX(); }
int32_t BuildingCellY(const Building* b) { return b->CellY(); }

// The best yield of the three land producers at a cell: what a non-producer would take away.
int32_t BestProducerYield(int32_t x, int32_t y, int32_t owner) {
  // Example: gold 30, metal 50 and wood 20 give 50.
  int32_t best = ComputeTerrainYield(x, y, kGoldType, owner);
  best = std::max(best, ComputeTerrainYield(x, y, kMetalType, owner));
  return std::max(best, ComputeTerrainYield(x, y, kWoodType, owner));
}

// Higher is better. Defence, housing, type 9 and growth prefer poor producer land: a best yield of
// 40 scores 960. Trading posts score 90 on ocean and -10 elsewhere, and every other type scores
// its own terrain yield.
int32_t SpotScore(int32_t type, int32_t x, int32_t y, int32_t owner) {
  switch (type) {
    case kDefenceType:
    case kHousingType:
    case 9:
    case kGrowthType:
      return 1000 - BestProducerYield(x, y, owner);
    case kTradingPostType:
      return (GetCellTerrain(x, y) & kTerrainClassMask) == kTerrainOcean ? 90 : -10;
    default:
      return ComputeTerrainYield(x, y, type, owner);
  }
}

// The side of the square block to scan: the larger footprint dimension, at least 1, and 1 when the
// type has no footprint. Example: 2 x 1 gives 2.
int32_t FootprintSize(int32_t type) {
  int32_t w = 0, h = 0;
  if (!BuildingFootprint(type, &w, &h)) return 1;
  return std::max<int32_t>(1, std::max(w, h));
}

bool IsBusy(const Building* b) { return (b->buildingFlags & kBusyMask) != 0; }

// What a posted building or upgrade costs leaves the budget, so later rules of the call do not
// count on it.
void SpendBuildingCost(int32_t type, int32_t level) {
  ColonyPlan& p = GetColonyPlan();
  // Each commodity drops by its cost with no floor, so callers check affordability before posting.
  for (int32_t c = 0; c < kCommodityCount; ++c)
    p.budget[c] -= BuildingTypeCost(p.owner, type, level, c);
}

}  // namespace

// Any list node may be passed: null, a node without a thing or a thing of another kind gives null.
Building* NodeBuilding(const AiNode* node) {
  if (!node || !node->thing || node->thing->kind != kKindBuilding) return nullptr;
  return static_cast<Building*>(node->thing);
}

// Rebuilds the list from scratch. The city centre becomes the head, which holds no thing when the
// colony has none, and every other building becomes one of its children.
void BuildBuildingList() {
  DestroyBuildingList();
  ColonyPlan& p = GetColonyPlan();
  Building* centre = p.colony->FindCityCenter();
  p.buildings =
      NewBuildingNode(centre, centre ? centre->GetId() : kNoThing, nullptr);
  p.colony->ForEachBuilding([&](Building* b) {
    if (b != centre) NewBuildingNode(b, b->GetId(), p.buildings);
  });
}

void DestroyBuildingList() {
  ColonyPlan& p = GetColonyPlan();
  // The pointer is cleared so that ForEachListNode and the lookups see an empty list until the
  // next build.
  delete p.buildings;
  p.buildings = nullptr;
}

// Returns the first node of the type after `after` in list order, or the first overall when after
// is null. Passing each result back walks every building of the type; an after that is not in the
// list finds nothing.
AiNode* FindBuildingOfType(int32_t type, AiNode* after) {
  AiNode* found = nullptr;
  bool passed = after == nullptr;
  ForEachListNode([&](AiNode* n) {
    if (!passed) {
      passed = n == after;
      return true;
    }
    const Building* b = NodeBuilding(n);
    if (b && b->type == type) {
      found = n;
      return false;
    }
    return true;
  });
  return found;
}

// Finds the building whose cells include (x, y): the 2 x 2 block for CoversBlock types and the
// anchor cell alone otherwise. Example: a defence building at (10, 10) also covers (11, 11).
AiNode* FindBuildingAt(int32_t x, int32_t y) {
  AiNode* found = nullptr;
  ForEachListNode([&](AiNode* n) {
    const Building* b = NodeBuilding(n);
    if (!b) return true;
    const int32_t bx = BuildingCellX(b), by = BuildingCellY(b);
    const int32_t side = CoversBlock(b->type) ? 2 : 1;
    if (x >= bx && x < bx + side && y >= by && y < by + side) {
      found = n;
      return false;
    }
    return true;
  });
  return found;
}

// Scans column by column, x outer and y inner, for the first block anchor that fits. A zero start,
// or one with y 0, begins a fresh scan and records the colony's centre and radius in gScan; any
// other start resumes just below it in the same column. Passing each result back therefore visits
// every fitting anchor once, and 0 ends the walk.
PackedCell FindFreeBuildingSpot(PackedCell start, int32_t size, int32_t terrainKind,
                                int32_t builtAllowed) {
  const ColonyPlan& p = GetColonyPlan();
  int32_t x, y;
  if (start == 0 || PackedY(start) == 0) {
    gScan.radius = p.colony->MaxBuildingDist();
    gScan.cx = p.colony->CellX();
    gScan.cy = p.colony->CellY();
    x = gScan.cx - gScan.radius;
    y = gScan.cy - gScan.radius;
  } else {
    x = PackedX(start);
    y = PackedY(start) + 1;
  }
  // The loop runs two cells past the radius on the high side; BlockFits still rejects every cell
  // outside the range.
  const int32_t lastX = gScan.cx + gScan.radius + 2, lastY = gScan.cy + gScan.radius + 2;
  // After each column, y restarts at the top of the square, not at the resumed row.
  for (; x <= lastX; ++x, y = gScan.cy - gScan.radius) {
    for (; y <= lastY; ++y) {
      // Anchors with x or y of 2 or less, x of 254 or more, or y of 253 or more are never
      // returned.
      if (x <= 2 || y <= 2 || x >= 254 || y >= 253) continue;
      if (BlockFits(x, y, size, terrainKind, builtAllowed)) return PackCell(x, y);
    }
  }
  return 0;
}

// True when the cell lies in the 2 x 2 block of either reserved anchor; empty reservations are 0
// and skipped. Example: a reservation at (20, 30) covers (21, 31) but not (22, 30).
bool IsSpotReserved(PackedCell cell) {
  const ColonyPlan& p = GetColonyPlan();
  const int32_t x = PackedX(cell), y = PackedY(cell);
  for (PackedCell r : p.reservedCells) {
    if (r == 0) continue;
    if ((x == PackedX(r) || x == PackedX(r) + 1) && (y == PackedY(r) || y == PackedY(r) + 1))
      return true;
  }
  return false;
}

// Spots with x 0 are empty slots. Every spot covers its anchor cell, and a spot of width 2 also
// covers the other three cells of its 2 x 2 block, whatever its height.
bool IsSpotPlanned(PackedCell cell) {
  const ColonyPlan& p = GetColonyPlan();
  const int32_t x = PackedX(cell), y = PackedY(cell);
  for (const PlannedSpot& s : p.spots) {
    if (PackedX(s.cell) == 0) continue;
    if (s.cell == cell) return true;
    if (s.width == 2 && (x == PackedX(s.cell) || x == PackedX(s.cell) + 1) &&
        (y == PackedY(s.cell) || y == PackedY(s.cell) + 1))
      return true;
  }
  return false;
}

// Fills the first empty slot with the cell, the type and its footprint, where w and h start at 1
// before BuildingFootprint is asked. Returns 0 and adds nothing when every slot is taken.
int32_t AddPlannedSpot(PackedCell cell, int32_t type) {
  ColonyPlan& p = GetColonyPlan();
  for (PlannedSpot& s : p.spots) {
    if (PackedX(s.cell) != 0) continue;
    int32_t w = 1, h = 1;
    BuildingFootprint(type, &w, &h);
    s = {cell, type, int16_t(w), int16_t(h)};
    return 1;
  }
  return 0;
}

// Callers pass a null out to ask only whether the type already has a planned spot.
int32_t FindPlannedSpot(int32_t type, PackedCell* out) {
  for (const PlannedSpot& s : GetColonyPlan().spots) {
    if (PackedX(s.cell) == 0 || s.type != type) continue;
    if (out) *out = s.cell;
    return 1;
  }
  return 0;
}

// Clears both reservations, then walks a fresh scan with terrain kind 0, keeping up to two 2 x 2
// anchors that allow builtAllowed built cells and avoid the reserved and planned cells. Unused
// entries stay 0.
void ComputeReservedCells(int32_t builtAllowed) {
  ColonyPlan& p = GetColonyPlan();
  for (PackedCell& r : p.reservedCells) r = 0;
  int32_t found = 0;
  PackedCell at = 0;
  while (found < 2) {
    at = FindFreeBuildingSpot(at, 2, 0, builtAllowed);
    if (at == 0) break;
    // Only the candidate's anchor is tested against the blocks, so the next anchor kept in the
    // same column lies at least two rows lower. Example: after (20, 30), the anchor (20, 31) is
    // skipped and (20, 32) may be kept.
    if (IsSpotReserved(at) || IsSpotPlanned(at)) continue;
    p.reservedCells[found++] = at;
  }
}

// A building that adds no jobs always passes. Otherwise its jobs plus the colony's jobs and jobs
// gain must stay strictly below the expected population. Example: 3 + 10 + 2 = 15 against 15
// fails.
bool JobsAllow(int32_t type, int32_t level) {
  const ColonyPlan& p = GetColonyPlan();
  const int32_t jobs = BuildingTypeJobs(p.owner, type, level);
  if (jobs == 0) return true;
  return jobs + p.colony->GetJobs() + p.colony->GetJobsGain() < p.expectedPopulation;
}

namespace ai {

// False past the maximum level or when the owner has no building type for it. After that, every
// nonzero cost must fit the budget, and amounts already reserved are off the budget.
bool CanAffordBuilding(int32_t type, int32_t level) {
  const ColonyPlan& p = GetColonyPlan();
  if (level > kMaxBuildingLevel || FindBuildingTypeFor(p.owner, type, level) < 0) return false;
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    const int32_t cost = BuildingTypeCost(p.owner, type, level, c);
    if (cost != 0 && cost > p.budget[c]) return false;
  }
  return true;
}

// The unit test matches the building test without a level cap.
bool CanAffordUnit(int32_t unitClass, int32_t level) {
  const ColonyPlan& p = GetColonyPlan();
  if (FindUnitTypeFor(p.owner, unitClass, level) < 0) return false;
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    const int32_t cost = UnitTypeCost(p.owner, unitClass, level, c);
    if (cost != 0 && cost > p.budget[c]) return false;
  }
  return true;
}

}  // namespace ai

namespace {
// Only the first call while reservedAny is false has any effect: it moves the cost from the budget
// into reserved, so later affordability checks cannot spend it.
void Reserve(const int32_t (&cost)[kCommodityCount]) {
  ColonyPlan& p = GetColonyPlan();
  if (p.reservedAny) return;
  p.reservedAny = true;
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    p.budget[c] -= cost[c];
    p.reserved[c] += cost[c];
  }
}
}  // namespace

void ReserveBuildingCost(int32_t type, int32_t level) {
  const ColonyPlan& p = GetColonyPlan();
  int32_t cost[kCommodityCount];
  for (int32_t c = 0; c < kCommodityCount; ++c)
    cost[c] = BuildingTypeCost(p.owner, type, level, c);
  Reserve(cost);
}

void ReserveUnitCost(int32_t unitClass, int32_t level) {
  const ColonyPlan& p = GetColonyPlan();
  int32_t cost[kCommodityCount];
  for (int32_t c = 0; c < kCommodityCount; ++c)
    cost[c] = UnitTypeCost(p.owner, unitClass, level, c);
  Reserve(cost);
}

// Every commodity is checked before any is subtracted, so a refused payment leaves the budget
// unchanged. Zero costs are compared too and pass while the budget is not negative.
bool PayUnit(int32_t unitClass, int32_t level) {
  ColonyPlan& p = GetColonyPlan();
  int32_t cost[kCommodityCount];
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    cost[c] = UnitTypeCost(p.owner, unitClass, level, c);
    if (cost[c] > p.budget[c]) return false;
  }
  for (int32_t c = 0; c < kCommodityCount; ++c) p.budget[c] -= cost[c];
  return true;
}

// Weighs a level's cost, with the level capped at the maximum: each unit of gold counts 20 and
// each unit of any other commodity 100. Example: 50 gold and 10 wood give 1000 + 1000 = 2000.
int32_t BuildingValue(int32_t type, int32_t level) {
  const ColonyPlan& p = GetColonyPlan();
  level = std::min(level, kMaxBuildingLevel);
  int32_t value = 0;
  for (int32_t c = 0; c < kCommodityCount; ++c)
    value += BuildingTypeCost(p.owner, type, level, c) * (c == kGold ? 20 : 100);
  return value;
}

// The next level's output per unit of value: each commodity's output is multiplied by terrain
// yield + 100, gold is divided by 5, and the sum is multiplied by 100 and divided by
// BuildingValue. Example: 2 wood, yield 20 and value 2000 give 2 x 120 x 100 / 2000 = 12. A
// costless level scores 0.
int32_t UpgradeScore(Building* building) {
  const ColonyPlan& p = GetColonyPlan();
  const int32_t next = building->level + 1;
  const int32_t value = BuildingValue(building->type, next);
  if (value == 0) return 0;
  // 64 bits hold output x yield x 100 before the division.
  const int64_t yield = building->GetTerrainYield() + 100;
  int64_t sum = 0;
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    const int64_t out = BuildingTypeOutput(p.owner, building->type, next, c) * yield;
    sum += c == kGold ? out / 5 : out;
  }
  return int32_t(sum * 100 / value);
}

// Upgrades the best-scoring building of the type at or under a level cap and returns 1 when
// posted. A nonzero b or flag skips the jobs test. Flag alone lets the cap reach one unaffordable
// level and, when nothing was chosen, reserves the lowest unaffordable next level.
int32_t UpgradeBuildingType(int32_t type, int32_t b, int32_t flag) {
  ColonyPlan& p = GetColonyPlan();
  const int32_t L = p.level;
  int32_t cap;
  // The city centre's cap is the plan level L. This needs the jobs test (skipped with b or flag)
  // and either level L + 1 being affordable or flag; otherwise nothing is done.
  if (type == kCityCenterType) {
    if (!((b || flag || JobsAllow(type, L + 1)) && (ai::CanAffordBuilding(type, L + 1) || flag)))
      return 0;
    cap = L;
  } else {
    if (L < 2) return 0;
    cap = L - 1;
    // Walks next levels 2 to L, and the cap stops one below the first next level that fails.
    // Example: L 4 with levels 2 and 3 affordable and 4 not gives cap 2, or 3 with flag. A jobs
    // failure stops it below, with or without flag.
    for (int32_t n = 1; n < L; ++n) {
      if (!b && !flag && !JobsAllow(type, n + 1)) {
        cap = n - 1;
        break;
      }
      if (ai::CanAffordBuilding(type, n + 1)) continue;
      cap = flag ? n : n - 1;
      break;
    }
    cap = std::min(cap, L - 1);
  }
  AiNode* chosen = nullptr;
  int32_t best = kLowestScore;
  int32_t lowestUnaffordable = 0;
  // Candidates must be at or under the cap, free of the upgrade, demolition and busy flags, have a
  // costing next level and beat the best score. Unaffordable ones only record their next level for
  // a reservation, and ones that phase 1 refuses are skipped.
  for (AiNode* n = FindBuildingOfType(type, nullptr); n; n = FindBuildingOfType(type, n)) {
    Building* bd = NodeBuilding(n);
    if (bd->level > cap || (bd->buildingFlags & kNoUpgradeMask)) continue;
    if (BuildingValue(type, bd->level + 1) == 0) continue;
    const int32_t score = UpgradeScore(bd);
    if (score <= best) continue;
    if (!ai::CanAffordBuilding(type, bd->level + 1)) {
      if (lowestUnaffordable == 0 || bd->level + 1 < lowestUnaffordable)
        lowestUnaffordable = bd->level + 1;
      continue;
    }
    // Phase 1 only asks whether the order would be accepted; nonzero means it would not.
    if (IssueUpgradeBuilding(1, nullptr, p.owner, bd->GetId()) != 0) continue;
    best = score;
    chosen = n;
  }
  if (chosen) {
    // Phase 2 posts the upgrade; a refusal here returns 0 without touching the budget.
    if (IssueUpgradeBuilding(2, nullptr, p.owner, chosen->thingId) != 0) return 0;
    SpendBuildingCost(type, NodeBuilding(chosen)->level + 1);
    return 1;
  }
  if (flag && lowestUnaffordable) ReserveBuildingCost(type, lowestUnaffordable);
  return 0;
}

// Places a new level-1 building at the best free spot and returns 1. Without b, the jobs test must
// pass, and an unaffordable building is reserved only when b is set. A spot must be unplanned,
// pass CheckBuildingInRadius and phase 1, and beat minimumScore. The final score must reach -80
// for gold and -50 for other types.
int32_t PlaceNewBuilding(int32_t type, int32_t b, int32_t minimumScore) {
  ColonyPlan& p = GetColonyPlan();
  if (type == kCityCenterType) return 0;
  const int32_t threshold = type == kGoldType ? -80 : -50;
  if (!b && !JobsAllow(type, 1)) return 0;
  if (!ai::CanAffordBuilding(type, 1)) {
    if (b) ReserveBuildingCost(type, 1);
    return 0;
  }
  // The footprint decides the block: a 2 x 2 building on a single cell would cover others.
  const int32_t size = FootprintSize(type);
  // bestCell holds the top spot overall. outside and second are the two best single-cell spots
  // outside the reserved blocks, and they take over when they reach the threshold, which leaves
  // the reserved blocks unused.
  PackedCell bestCell = 0, outside = 0, second = 0;
  int32_t bestScore = kLowestScore, outsideScore = kLowestScore, secondScore = kLowestScore;
  bool any = false;
  for (PackedCell at = FindFreeBuildingSpot(0, size, type, 0); at != 0;
       at = FindFreeBuildingSpot(at, size, type, 0)) {
    if (IsSpotPlanned(at)) continue;
    const int32_t x = PackedX(at), y = PackedY(at);
    if (CheckBuildingInRadius(nullptr, p.colony, type, x, y) != 0) continue;
    if (IssuePlaceBuilding(1, nullptr, p.owner, p.colonyId, type, x, y, 0) != 0) continue;
    any = true;
    const int32_t score = SpotScore(type, x, y, p.owner);
    if (score <= minimumScore) continue;
    if (score > bestScore) {
      bestScore = score;
      bestCell = at;
    }
    if (size == 1 && !IsSpotReserved(at)) {
      if (score > outsideScore) {
        second = outside;
        secondScore = outsideScore;
        outside = at;
        outsideScore = score;
      } else if (score > secondScore) {
        second = at;
        secondScore = score;
      }
    }
  }
  // A native nation's metal building takes the second-best outside spot when that spot reaches the
  // threshold.
  if (p.nation == kNativeNation && type == kMetalType && second != 0 &&
      secondScore >= threshold) {
    outside = second;
    outsideScore = secondScore;
  }
  if (outside != 0 && outsideScore >= threshold) {
    bestCell = outside;
    bestScore = outsideScore;
  }
  // When no spot passed the checks at all, a single-cell building with b set clears a low-yield
  // building for itself, unless a spot of its type is already planned.
  if (!any && b && size == 1) {
    if (FindPlannedSpot(type, nullptr)) return 0;
    return ClearForBuilding(type, 1);
  }
  if (bestCell == 0 || bestScore < threshold) return 0;
  const int32_t x = PackedX(bestCell), y = PackedY(bestCell);
  // Phase 2 returns the new thing's id, or kNoThing on failure.
  const ThingId id = IssuePlaceBuilding(2, nullptr, p.owner, p.colonyId, type, x, y, 0);
  if (id == kNoThing) return 0;
  SpendBuildingCost(type, 1);
  // The counts, the map rescan and a new child node keep the plan's view current without
  // rebuilding the list. An ocean trading post also counts as a sea dock, which OrderUnit needs
  // before it orders leaders.
  ++p.count[type];
  ++p.countNew[type];
  AiHooks().RequestMapObjectScan();
  if (Thing* t = FindThing(id)) NewBuildingNode(t, id, p.buildings);
  if (type == kTradingPostType && (GetCellTerrain(x, y) & kTerrainClassMask) == kTerrainOcean)
    ++p.seaDocks;
  return 1;
}

int32_t BuildOrUpgrade(int32_t type, int32_t b, int32_t minimumScore) {
  // An upgrade comes first when the type's average level is below the plan level. Then a new
  // building is tried without b (jobs checked, no reservation) and only after that with b, which
  // skips the jobs test and may reserve or clear.
  if (AverageLevel(type) < GetColonyPlan().level && UpgradeBuildingType(type, b, 0)) return 1;
  if (PlaceNewBuilding(type, 0, minimumScore)) return 1;
  return b && PlaceNewBuilding(type, b, minimumScore) ? 1 : 0;
}

// The city centre is never placed. When the building is unaffordable or not built, its level-1
// cost is reserved, which has no effect if the plan already reserved something.
int32_t BuildOrReserve(int32_t type, int32_t minimumScore) {
  if (type == kCityCenterType) return 0;
  if (ai::CanAffordBuilding(type, 1) && BuildOrUpgrade(type, 1, minimumScore)) return 1;
  ReserveBuildingCost(type, 1);
  return 0;
}

// Crops first try an upgrade. If building fails, no block is reserved and no spot of the type is
// planned, it searches for a 2 x 2 block to clear, letting 1 to 4 built cells through so that
// blocks with fewer buildings are found first.
int32_t BuildOrClear(int32_t type) {
  ColonyPlan& p = GetColonyPlan();
  if (type == kCropsType && UpgradeBuildingType(kCropsType, 0, 0)) return 1;
  if (BuildOrReserve(type, kLowestScore)) return 1;
  if (p.reservedCells[0] != 0) return 0;
  if (FindPlannedSpot(type, nullptr)) return 0;
  for (int32_t n = 1; n <= 4; ++n) {
    ComputeReservedCells(n);
    for (int32_t r = 0; r < 2; ++r) {
      const PackedCell block = p.reservedCells[r];
      if (block == 0) continue;
      // A block fits only when every built cell belongs to a building node that CoversBlock
      // rejects; each distinct building is listed once.
      AiNode* clear[4] = {};
      int32_t clearCount = 0;
      bool fits = true;
      for (int32_t i = 0; i < 2 && fits; ++i)
        for (int32_t j = 0; j < 2 && fits; ++j) {
          const int32_t x = PackedX(block) + i, y = PackedY(block) + j;
          if (!IsCellBuilt(x, y)) continue;
          AiNode* node = FindBuildingAt(x, y);
          const Building* bd = NodeBuilding(node);
          if (!bd || CoversBlock(bd->type)) {
            fits = false;
            break;
          }
          if (std::find(clear, clear + clearCount, node) == clear + clearCount)
            clear[clearCount++] = node;
        }
      if (!fits) continue;
      // The blockers are marked, the block is planned for the type, and the first reservation is
      // cleared so a later call can search again. The result is 1 before anything is built.
      for (int32_t k = 0; k < clearCount; ++k) MarkForDemolition(clear[k], 0);
      AddPlannedSpot(block, type);
      p.reservedCells[0] = 0;
      return 1;
    }
  }
  return 0;
}

// Acts only when b is 1 and never for trading posts, and returns 1 without acting while the city
// centre upgrades. Otherwise it marks the lowest-yield clearable growth building, or else the
// producer of the surplus commodity, and plans the type on that building's anchor cell.
int32_t ClearForBuilding(int32_t type, int32_t b) {
  ColonyPlan& p = GetColonyPlan();
  if (b != 1 || type == kTradingPostType) return 0;
  Building* centre = NodeBuilding(p.buildings);
  if (centre && centre->IsUpgrading()) return 1;
  int32_t surplus = SurplusCommodity(0, nullptr);
  // A negative surplus falls back to wood. A crops surplus maps to metal when a wood building is
  // wanted and to wood otherwise.
  if (surplus < 0) surplus = kWood;
  if (surplus == kCrops) surplus = type == kWoodType ? kMetal : kWood;
  const int32_t searched[2] = {kGrowthType, ProducerOf(surplus)};
  for (int32_t searchType : searched) {
    // Clearing a producer to build the same producer in its place gains nothing.
    if (searchType == type) continue;
    AiNode* lowest = nullptr;
    // Starting at 100 means only buildings with terrain yield under 100 can be picked.
    int32_t lowestYield = 100;
    for (AiNode* n = FindBuildingOfType(searchType, nullptr); n;
         n = FindBuildingOfType(searchType, n)) {
      Building* bd = NodeBuilding(n);
      if (bd->buildingFlags & kNoClearMask) continue;
      const int32_t yield = bd->GetTerrainYield();
      if (yield < lowestYield) {
        lowestYield = yield;
        lowest = n;
      }
    }
    if (!lowest) continue;
    const Building* bd = NodeBuilding(lowest);
    MarkForDemolition(lowest, 0);
    AddPlannedSpot(PackCell(bd->CellX(), bd->CellY()), type);
    return 1;
  }
  return 0;
}

// With undo 0, an unmarked building gets a demolish order, preceded by a phase-2 upgrade order
// when it is upgrading. With undo 1, a marked building gets the demolish order again. Returns 1
// when an order was posted.
int32_t MarkForDemolition(AiNode* node, int32_t undo) {
  const ColonyPlan& p = GetColonyPlan();
  Building* b = NodeBuilding(node);
  if (!b) return 0;
  const bool marked = (b->buildingFlags & kBuildingDemolishQueued) != 0;
  if (!undo && !marked) {
    if (b->IsUpgrading()) IssueUpgradeBuilding(2, nullptr, p.owner, b->GetId());
    IssueDemolishBuilding(2, nullptr, p.owner, b->GetId());
    return 1;
  }
  if (undo && marked) {
    IssueDemolishBuilding(2, nullptr, p.owner, b->GetId());
    return 1;
  }
  return 0;
}

int32_t ExpandColony(int32_t flag) {
  const ColonyPlan& p = GetColonyPlan();
  // Returns 0 at plan level 1 while the colony is still level 0. Flag serves as both b and flag of
  // the centre upgrade.
  if (p.level == 1 && p.colony->GetLevel() == 0) return 0;
  if (!UpgradeBuildingType(kCityCenterType, flag, flag)) return 0;
  // After the centre upgrade, each building standing on a 1 x 1 planned spot gets
  // MarkForDemolition with undo 1.
  for (const PlannedSpot& s : p.spots) {
    if (PackedX(s.cell) == 0 || s.width != 1 || s.height != 1) continue;
    AiNode* n = FindBuildingAt(PackedX(s.cell), PackedY(s.cell));
    if (n) MarkForDemolition(n, 1);
  }
  return 1;
}

// Across the colony nodes under the own root, flags for removal the lowest-level free unit from
// infantry to cavalry that is below level and not yet flagged, keeping the first found on ties.
// With none found, toDisband becomes 0; otherwise it drops by one.
int32_t DisbandWeakUnit(int32_t level) {
  ColonyPlan& p = GetColonyPlan();
  Unit* weakest = nullptr;
  for (AiNode* c = OwnRootNode()->firstChild; c; c = c->nextSibling) {
    if (!IsKindOf(c, &kColonyNodeTag)) continue;
    for (AiNode* n = c->firstChild; n; n = n->nextSibling) {
      if (!n->thing || n->thing->kind != kKindUnit || !IsUnitNodeFree(n)) continue;
      auto* u = static_cast<Unit*>(n->thing);
      if (u->unitClass < kClassInfantry || u->unitClass > kClassCavalry) continue;
      if ((u->unitFlags & kUnitRemove) || u->level >= level) continue;
      if (!weakest || u->level < weakest->level) weakest = u;
    }
  }
  if (!weakest) {
    p.toDisband = 0;
    return 0;
  }
  weakest->unitFlags |= kUnitRemove;
  --p.toDisband;
  return 1;
}

// Returns 1 only when phase 1 returns 0 and phase 2 returns kBuildQueued. Ships get fixed
// attributes, larger for native nations, and 8 points per level (16 for natives) plus twice the
// owner's ship skill. Example: a non-native level-2 ship with skill 3 gets 22 points.
int32_t OrderUnitAt(int32_t unitClass, AiNode* building, int32_t level) {
  ColonyPlan& p = GetColonyPlan();
  const ThingId bid = building->thingId;
  if (unitClass == kClassShip) {
    const bool native = p.nation == kNativeNation;
    const uint8_t attributes[4] = {uint8_t(native ? 4 : 3), uint8_t(native ? 8 : 5), 0, 0};
    const PlayerEconomy* e = GetPlayerEconomy(p.owner);
    const int32_t skill = e ? e->skillLevel[kClassShip] : 0;
    const int32_t points = (native ? 16 : 8) * level + 2 * skill;
    char name[kRandomNameSize] = {};
    // The name is drawn once and passed to both phases, so they check and post the same ship.
    RandomShipName(name, p.owner);
    if (IssueBuildShip(1, nullptr, p.owner, bid, level, -1, -1, p.colonyId, attributes, 0,
                       points, name, 0, nullptr) != 0)
      return 0;
    return IssueBuildShip(2, nullptr, p.owner, bid, level, -1, -1, p.colonyId, attributes, 0,
                          points, name, 0, nullptr) == kBuildQueued
               ? 1
               : 0;
  }
  // Leaders are ordered without the colony as their container.
  const ThingId container = unitClass == kClassLeader ? kNoThing : p.colonyId;
  const int32_t check = IssueBuildUnit(1, nullptr, p.owner, bid, unitClass, level, -1, -1,
                                       container, 0, nullptr);
  if (check == 0)
    return IssueBuildUnit(2, nullptr, p.owner, bid, unitClass, level, -1, -1, container, 0,
                          nullptr) == kBuildQueued
               ? 1
               : 0;
  // Only a phase-1 result of 1 leads to the cap check. When the owner is at the cap for the class
  // and the plan has no new or upgrading training building of that type, it tries an upgrade or
  // new building of that type instead.
  if (check != 1) return 0;
  bool atCap;
  if (unitClass == kClassLeader)
    atCap = CountClass0Units(p.owner) >= GetClass0UnitCap(p.owner);
  else if (unitClass == kClassExplorer)
    atCap = CountClass1Units(p.owner) >= GetClass1UnitCap(p.owner);
  else if (unitClass >= kClassInfantry && unitClass <= kClassCavalry)
    atCap = CountMilitaryUnits(p.owner) >= GetMilitaryUnitCap(p.owner);
  else
    atCap = false;
  const int32_t t = TrainingBuildingOf(unitClass);
  if (!atCap || p.countNew[t] != 0 || p.countUpgrading[t] != 0) return 0;
  if (UpgradeBuildingType(t, 0, 0)) return 1;
  return BuildOrUpgrade(t, 0, kLowestScore);
}

// Orders a unit at its training building. Leaders first need a sea dock and each class a training
// building; lacking one, it tries to build it instead. Level 0 asks for the best affordable level,
// up to 2 for natives and 4 otherwise.
int32_t OrderUnit(int32_t unitClass, int32_t level) {
  ColonyPlan& p = GetColonyPlan();
  const int32_t t = TrainingBuildingOf(unitClass);
  const int32_t maxLevel = p.nation == kNativeNation ? 2 : 4;
  if (unitClass == kClassLeader && p.seaDocks == 0) return BuildOrReserve(kTradingPostType, 10);
  if (p.count[t] == 0) return BuildOrReserve(t, kLowestScore);
  // A building serves when it is built (level nonzero), not busy, not upgrading, not marked and
  // has no pending production.
  auto serves = [](Building* b) {
    return b->level != 0 && !IsBusy(b) && !b->IsUpgrading() &&
           !(b->buildingFlags & kBuildingDemolishQueued) && PendingProduction(b) == 0;
  };
  // Pays, posts and counts the order, and military classes also count toward the colony and total
  // military.
  auto order = [&](AiNode* node, int32_t atLevel) {
    if (!PayUnit(unitClass, atLevel) || !OrderUnitAt(unitClass, node, atLevel)) return 0;
    ++p.ordered[unitClass];
    if (unitClass >= kClassInfantry && unitClass <= kClassCavalry) {
      ++p.colonyMilitary[unitClass];
      ++p.militaryTotal;
    }
    return 1;
  };
  if (level == 0) {
    int32_t n = 0;
    // Example: natives able to afford only level 1 get n 1; when nothing is affordable, the top
    // level's cost is reserved.
    for (int32_t l = maxLevel; l >= 1 && n == 0; --l)
      if (ai::CanAffordUnit(unitClass, l)) n = l;
    if (n == 0) {
      ReserveUnitCost(unitClass, maxLevel);
      return 0;
    }
    AiNode* server = nullptr;
    for (AiNode* node = FindBuildingOfType(t, nullptr); node; node = FindBuildingOfType(t, node)) {
      Building* b = NodeBuilding(node);
      if (serves(b) && (!server || b->level > NodeBuilding(server)->level)) server = node;
    }
    // The highest-level serving building is used, at the lower of its level and n: a level-3
    // building with n 2 orders level 2.
    if (server) return order(server, std::min<int32_t>(NodeBuilding(server)->level, n));
    // Without a serving building, it returns 0 while any building of the type is unmarked. It
    // builds another only when all of them are marked and none is planned.
    for (AiNode* node = FindBuildingOfType(t, nullptr); node; node = FindBuildingOfType(t, node))
      if (!(NodeBuilding(node)->buildingFlags & kBuildingDemolishQueued)) return 0;
    if (FindPlannedSpot(t, nullptr)) return 0;
    const int32_t built = BuildOrReserve(t, kLowestScore);
    if (!ai::CanAffordUnit(unitClass, 1)) ReserveUnitCost(unitClass, maxLevel);
    return built;
  }
  // A fixed level takes the first serving building that reaches it; when that level is
  // unaffordable, its cost is reserved and nothing is ordered.
  bool newOrBusy = false;
  for (AiNode* node = FindBuildingOfType(t, nullptr); node; node = FindBuildingOfType(t, node)) {
    Building* b = NodeBuilding(node);
    if (b->level == 0 || IsBusy(b)) newOrBusy = true;
    if (b->level < level || !serves(b)) continue;
    if (ai::CanAffordUnit(unitClass, level)) return order(node, level);
    ReserveUnitCost(unitClass, level);
    return 0;
  }
  // New or busy buildings, or a planned one, are waited for rather than building another.
  if (newOrBusy || FindPlannedSpot(t, nullptr)) return 0;
  const int32_t built = BuildOrReserve(t, kLowestScore);
  if (!ai::CanAffordUnit(unitClass, std::max(1, level))) ReserveUnitCost(unitClass, level);
  return built;
}
