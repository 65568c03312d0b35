/*
 * Chooses and founds colony sites for the computer player. RateSite first checks that all four
 * cells of the 2 x 2 block pass SiteCellUsable. It then counts the terrain within the build radius
 * and turns the counts into a 0..100 rating with the Interpolate curves and RunningMean; the
 * RunningMean counter is module state and is reset for each rating. BestSite collects the colony
 * cells once, optionally builds a reach map from the seat's start position, and rates every seen
 * cell. FoundColonyForAi issues a checking call (mode 1), then the founding (mode 2), then the
 * city centre, and finally queues explore commands.
 */
#include "ai/colony_sites.h"

#include <algorithm>
#include <vector>

#include "ai/host.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/random_names.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "rules/host.h"

// Maps the percentage of good flat land cells to a rating. For example, 60 falls on the segment
// (50, 60) to (75, 85) and gives (60 x 25 + 75 x 60 - 50 x 85) / 25 = 70.
const CurvePoint kFlatLandCurve[4] = {{0, 0}, {50, 60}, {75, 85}, {100, 100}};
// Rises to 100 when half the cells have variant 1 and drops to 70 when all of them do.
const CurvePoint kVariant1Curve[3] = {{0, 0}, {50, 100}, {100, 70}};
// Shaped like the variant 1 curve but ends at 90.
const CurvePoint kVariant3Curve[3] = {{0, 0}, {50, 100}, {100, 90}};

namespace {

// The number of values RunningMean has folded since the last reset; RateSite resets it before each
// rating because it is shared by every call.
int32_t gMeanCount = 0;

// An explore command record: the header, then x at byte 4 and y at byte 5.
constexpr int32_t kExploreSize = 6;
// LandMassSize is passed 302 as its limit, and a mass counts as large only above 300 cells.
constexpr int32_t kLargeLandLimit = 302;
constexpr int32_t kLargeLand = 300;
// Distances within a window come from a table: the window never reaches further than this.
constexpr int32_t kDistanceTableSide = 40;

// Distance by absolute offsets. Offsets under 40 come from a table built by DistanceCells on the
// first call; larger ones call DistanceCells directly.
int32_t TableDistance(int32_t dx, int32_t dy) {
  static const auto table = [] {
    std::vector<int32_t> t(kDistanceTableSide * kDistanceTableSide);
    for (int32_t i = 0; i < kDistanceTableSide; ++i)
      for (int32_t j = 0; j < kDistanceTableSide; ++j) t[i * kDistanceTableSide + j] =
          DistanceCells(0, 0, i, j);
    return t;
  }();
  dx = dx < 0 ? -dx : dx;
  dy = dy < 0 ? -dy : dy;
  if (dx >= kDistanceTableSide || dy >= kDistanceTableSide) return DistanceCells(0, 0, dx, dy);
  return table[dx * kDistanceTableSide + dy];
}

// RateSite treats classes 1 to 3 as water, and the site and land tests need class 4 or above.
int32_t TerrainClass(int32_t x, int32_t y) { return GetCellTerrain(x, y) & kTerrainClassMask; }

// The cells of the colonies among the top-level nodes of both trees, villages left out.
std::vector<PackedCell> ColonyCells() {
  std::vector<PackedCell> cells;
  for (AiNode* root : {OwnRootNode(), ForeignRootNode()})
    for (AiNode* n = root->firstChild; n; n = n->nextSibling) {
      // Skips nodes of other kinds and colony nodes without a thing.
      if (!IsKindOf(n, &kColonyNodeTag) || !n->thing) continue;
      // Colonies owned by kNativeOwner are villages and do not block sites.
      if (n->thing->owner == kNativeOwner) continue;
      cells.push_back(NodeCell(n));
    }
  return cells;
}

// Tests one cell of the block. The colony test rejects any colony closer than 2r + 1; with r = 3,
// a colony 6 cells away rejects the cell and one 7 away does not.
bool SiteCellUsable(int32_t seat, int32_t x, int32_t y, int32_t r,
                    const std::vector<PackedCell>& colonies) {
  if (!IsOnMap(x, y) || !IsCellSeen(seat, x, y)) return false;
  if (TerrainClass(x, y) < 4 || GetCellShape(x, y) != 0) return false;
  if (IsCellBuilt(x, y) || (GetCellByte(kCellFlags, x, y) & kCellHostile)) return false;
  for (PackedCell c : colonies)
    if (DistanceToCell(x, y, c) < 2 * r + 1) return false;
  return true;
}

int32_t RateSite(int32_t seat, int32_t x, int32_t y, int32_t r, int32_t reach, int32_t seaOnly,
                 const uint8_t* reachMap, const std::vector<PackedCell>& colonies) {
  // Any failing cell of the 2 x 2 block makes the whole site unusable.
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t j = 0; j < 2; ++j)
      if (!SiteCellUsable(seat, x + i, y + j, r, colonies)) return kSiteUnusable;
  int32_t variants[8] = {}, cells = 0, good = 0, class6 = 0, class3 = 0;
  // Without a reach map the reach test counts as passed from the start.
  int32_t reachFound = reachMap ? 0 : 1;
  // The window runs from r + 1 before the block to r + 3 after it, clamped to 1..253.
  const int32_t x0 = std::max(1, x - r - 1), x1 = std::min(253, x + r + 3);
  const int32_t y0 = std::max(1, y - r - 1), y1 = std::min(253, y + r + 3);
  for (int32_t cx = x0; cx <= x1; ++cx) {
    // Cells left of x measure their distance from x + 1 and the others from x; rows use the same
    // rule with y.
    const int32_t refX = cx >= x ? x : x + 1;
    for (int32_t cy = y0; cy <= y1; ++cy) {
      const int32_t refY = cy >= y ? y : y + 1;
      const uint8_t* cell = GetCellRef(cx, cy);
      const int32_t terrainClass = cell[kCellTerrain] & kTerrainClassMask;
      // Class 3 cells are counted over the whole window, before the radius cut.
      if (terrainClass == 3) ++class3;
      const int32_t d = TableDistance(cx - refX, cy - refY);
      if (d > r) continue;
      // A single built cell within the radius ends the rating with kSiteBuilt.
      if (cell[kCellFlags] & kCellBuilt) return kSiteBuilt;
      // Class 1 always counts as water; classes 2 and 3 count only when seaOnly is 0.
      const bool water = terrainClass == 1 || (!seaOnly && (terrainClass == 2 || terrainClass == 3));
      // Once marked water within the reach is found, no further cells are looked up.
      if (water && d <= reach && !reachFound) reachFound = InReachMap(cx, cy, reachMap) ? 1 : 0;
      if (terrainClass == 6) ++class6;
      const int32_t variant = (cell[kCellTerrain] >> 3) & 7;
      // A good cell is land with no shape bits in its flags and a variant of 1 to 3.
      if (terrainClass >= 4 && (cell[kCellFlags] & kShapeMask) == 0 && variant >= 1 && variant <= 3)
        ++good;
      ++variants[variant];
      ++cells;
    }
  }
  if (cells == 0) return 0;
  // Variant 2 cells count half toward variant 1 and half toward variant 3; with 5 of them, each
  // gets 2 because of integer division.
  variants[1] += variants[2] / 2;
  variants[3] += variants[2] / 2;
  // Starts at 70 and adds 6 per class 6 cell, capped at 100, so five such cells reach the cap.
  int32_t v = std::min(100, 70 + 6 * class6);
  // Example trace: v = 70 and a variant 1 curve value of 100 give (100 + 70) / 2 = 85; a variant 3
  // value of 90 then gives (90 + 85 x 2) / 3 = 86.
  ResetRunningMean();
  v = RunningMean(Interpolate(variants[1] * 100 / cells, kVariant1Curve), v);
  v = RunningMean(Interpolate(variants[3] * 100 / cells, kVariant3Curve), v);
  if (class3 > 0) v = RunningMean(100, v);
  // The flat land rating scaled by v as a percentage: 70 with v = 86 gives 60.
  const int32_t rating = Interpolate(good * 100 / cells, kFlatLandCurve) * v / 100;
  // The reach test comes after the rating, so a site that fails it rates 0 and not a negative
  // value.
  if (reach != 0 && !reachFound) return 0;
  return rating;
}

}  // namespace

// Segments with equal x are skipped. An x matched by no segment gives the last point's y, and an
// empty curve gives 0.
int32_t Interpolate(int32_t x, const CurvePoint* curve, int32_t points) {
  x = std::clamp(x, 0, 100);
  for (int32_t i = 0; i + 1 < points; ++i) {
    const CurvePoint a = curve[i], b = curve[i + 1];
    if (a.x <= x && x <= b.x && b.x != a.x)
      return (x * (b.y - a.y) + b.x * a.y - a.x * b.y) / (b.x - a.x);
  }
  return points > 0 ? curve[points - 1].y : 0;
}

int32_t RunningMean(int32_t a, int32_t b) {
  // b weighs as c + 1 earlier values, so every folded value ends up with equal weight.
  const int32_t mean = (a + b * (gMeanCount + 1)) / (gMeanCount + 2);
  ++gMeanCount;
  return mean;
}

void ResetRunningMean() { gMeanCount = 0; }

int32_t RateColonySite(int32_t seat, int32_t x, int32_t y, int32_t radius, int32_t reach,
                       int32_t seaOnly, const uint8_t* reachMap) {
  // The colony cells are collected again on each call; BestSite collects them once for its whole
  // scan.
  return RateSite(seat, x, y, radius, reach, seaOnly, reachMap, ColonyCells());
}

int32_t RateSiteAt(int32_t seat, PackedCell cell) {
  // Uses the site radius (mode 3) with no reach test.
  return RateColonySite(seat, PackedX(cell), PackedY(cell), ComputeBuildRadius(seat, 3), 0, 0,
                        nullptr);
}

namespace {

// The search of FindBestColonySite; with a land mask only sites whose corner cell is marked in it
// count (the other three cells are land beside it, so on the same land mass).
int32_t BestSite(int32_t seat, PackedCell* out, PackedCell origin, int32_t minimum,
                 int32_t seaOnly, const uint8_t* land) {
  // Mode 3 gives the site radius and mode 2 gives the water reach.
  const int32_t r = ComputeBuildRadius(seat, 3);
  const int32_t reach = ComputeBuildRadius(seat, 2);
  std::vector<uint8_t> reachMap;
  // Only non-native seats within the player seats get a reach map; the others pass the reach test.
  if (PlayerNation(seat) != kNativeNation && seat >= 0 && seat < kPlayerSeats) {
    // The water ships can reach from the seat's start position.
    const StartPoint start = GetStartPositions()[seat];
    reachMap.resize(kVisitedBytes);
    // The start position is in world units and is divided down to cells.
    BuildReachMap(seat, PackCell(start.x / kWorldUnitsPerCell, start.y / kWorldUnitsPerCell),
                  reachMap.data());
  }
  const uint8_t* map = reachMap.empty() ? nullptr : reachMap.data();
  const std::vector<PackedCell> colonies = ColonyCells();
  int32_t best = 0;
  PackedCell bestCell = PackCell(0, 0);
  // best starts at 0. Without a minimum, a rating of 0 wins only when it is nearer the origin than
  // cell (0, 0), and negative ratings never win.
  int32_t bestDistance = DistanceToCell(0, 0, origin);
  // Keeps the radius inside the map on every side.
  for (int32_t x = r; x < 255 - r; ++x)
    for (int32_t y = r; y < 255 - r; ++y) {
      if (!IsCellSeen(seat, x, y) || (land && !IsVisited(land, x, y))) continue;
      const int32_t rating = RateSite(seat, x, y, r, reach, seaOnly, map, colonies);
      const int32_t distance = DistanceToCell(x, y, origin);
      bool wins;
      if (minimum != 0) {
        // Example: with best 60 at distance 10, a site at distance 0 wins from 60 x 10 / 20 = 30
        // up, while one at distance 30 would need more than 120, which no site reaches. The 64-bit
        // product keeps the comparison from overflowing.
        wins = rating >= minimum &&
               int64_t(best) * (distance + 10) / (bestDistance + 10) < rating;
      } else {
        wins = rating > best || (rating == best && distance < bestDistance);
      }
      if (!wins) continue;
      best = rating;
      bestCell = PackCell(x, y);
      bestDistance = distance;
    }
  // When nothing wins, out receives cell (0, 0) and the result is 0.
  if (out) *out = bestCell;
  return best;
}

}  // namespace

int32_t FindBestColonySite(int32_t seat, PackedCell* out, PackedCell origin, int32_t minimum,
                           int32_t seaOnly) {
  return BestSite(seat, out, origin, minimum, seaOnly, nullptr);
}

int32_t FindBestColonySiteOverLand(int32_t seat, PackedCell* out, PackedCell origin,
                                   int32_t minimum) {
  // VisitedCells is cleared and filled with the origin's land mass, then copied as the land mask.
  ClearVisitedCells();
  MarkLandMass(origin);
  const std::vector<uint8_t> land(VisitedCells, VisitedCells + kVisitedBytes);
  return BestSite(seat, out, origin, minimum, 0, land.data());
}

int32_t FindLargeLandNear(PackedCell cell, int32_t* outX, int32_t* outY) {
  const int32_t cx = PackedX(cell), cy = PackedY(cell);
  // A 7 x 7 window clamped to 3..253; the first land cell on a large mass wins, scanning x first
  // and then y.
  for (int32_t x = std::max(3, cx - 3); x <= std::min(253, cx + 3); ++x)
    for (int32_t y = std::max(3, cy - 3); y <= std::min(253, cy + 3); ++y) {
      if (TerrainClass(x, y) < 4) continue;
      if (LandMassSize(x, y, kLargeLandLimit, 0) <= kLargeLand) continue;
      if (outX) *outX = x;
      if (outY) *outY = y;
      return 1;
    }
  return 0;
}

AiNode* FoundColonyForAi(AiNode* settler, PackedCell cell) {
  const int32_t seat = GetStrategicRecord().player;
  if (!settler) return nullptr;
  const int32_t x = PackedX(cell), y = PackedY(cell);
  // A colony that cannot pay its city centre never grows: the settler keeps its cargo.
  if (!FoundingStoreCanPayCentre(settler->thingId)) return nullptr;
  char name[kRandomNameSize] = {};
  RandomColonyName(name, seat);
  // The mode 1 call must return 0 before the mode 2 call, which returns the new colony's id, is
  // made.
  if (IssueFoundColony(1, nullptr, seat, settler->thingId, name, x, y) != 0) return nullptr;
  const ThingId id = IssueFoundColony(2, nullptr, seat, settler->thingId, name, x, y);
  if (id == kNoThing) return nullptr;
  // Places the city centre (building 0) on the founding cell.
  IssuePlaceBuilding(2, nullptr, seat, id, 0, x, y, 1);
  AiHooks().RequestMapObjectScan();
  AiNode* node = nullptr;
  Thing* colony = FindThing(id);
  // If the thing is missing or is not a colony, null is returned even though the founding went
  // through.
  if (colony && colony->kind == kKindColony) node = NewColonyNode(colony, id, OwnRootNode());
  const int32_t r = ComputeBuildRadius(seat, 4);
  for (int32_t i = x - r; i <= x + r; ++i)
    for (int32_t j = y - r; j <= y + r; ++j) {
      // Only on-map cells within the mode 4 radius that the seat has not yet seen are explored.
      if (!IsOnMap(i, j) || DistanceCells(i, j, x, y) > r || IsCellSeen(seat, i, j)) continue;
      uint8_t record[kExploreSize] = {};
      SetCommandHeader(record, kCmdExplore, seat);
      record[4] = uint8_t(i);
      record[5] = uint8_t(j);
      QueueCommand(record);
      // The map markers are refreshed after each queued explore command.
      RulesHooks().RefreshMapMarkers();
    }
  return node;
}
