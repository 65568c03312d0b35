// The finders read the finished map: peaks by climbing from every second cell, high areas as
// clusters of peaks, lowland regions grown from cells with long runs of their own terrain, and
// rivers followed from their sources. The placer draws every number of a try from the main
// generator before testing the ground, so the draw sequence never depends on the test. The
// cells' site flag marks the cells a finder has claimed and, during play, the cells of sites.
#include "rules/map_sites.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/random.h"
#include "model/debug_switches.h"
#include "model/game_settings.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "rules/map_generator.h"

namespace {

// FindHeightFeatures keeps at most this many peaks; once the list is full, later climbs that reach
// a qualifying peak are skipped and claim no cells.
constexpr int32_t kMaxPeaks = 100;
// FindRegionFeatures stops collecting lowland candidates at this count, even in the middle of a
// column.
constexpr int32_t kMaxCandidates = 200;
// The finders scan coordinates from kScanLow to kScanHigh, so cells near the map edge are never
// seeds or sources.
constexpr int32_t kScanLow = 5;
constexpr int32_t kScanHigh = 250;
constexpr int32_t kPeakClaim = 5;       // half-width of the square a peak claims
constexpr int32_t kRegionClaim = 3;
constexpr int32_t kClusterDistance = 15;
constexpr int32_t kRegionDistance = 10;
// A river course records every fifth cell it reaches. The step cap ends the walk even if the flow
// directions form a loop, and courses of kRiverMinSteps steps or fewer are dropped.
constexpr int32_t kRiverRecordEvery = 5;
constexpr int32_t kRiverMaxSteps = 5001;
constexpr int32_t kRiverMinSteps = 10;
constexpr int32_t kPlacedValue = 100;
// A placed site whose first cell is within this Manhattan distance of the new cell blocks the new
// one; a distance of exactly 10 also blocks.
constexpr int32_t kSiteSpacing = 10;
constexpr int32_t kBonusRadius = 10;
constexpr int32_t kTemplateTutorial = 1;
constexpr int32_t kOwnerReach = 2;
// FindThingNear uses this as the distance whenever the squared distance exceeds INT32_MAX, and
// then compares it with the radius.
constexpr int32_t kOverflowDistance = 100000;

// Eight neighbour offsets, indexed 0..7, starting at (0,-1) and continuing through (1,-1), (1,0)
// and so on around the cell.
constexpr int32_t kDx8[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDy8[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// River flow offsets, indexed by the low two bits of (variant >> 3): 0 is y-1, 1 is x+1, 2 is y+1
// and 3 is x-1.
constexpr int32_t kFlowDx[4] = {0, 1, 0, -1};
constexpr int32_t kFlowDy[4] = {-1, 0, 1, 0};

struct Cell {
  int32_t x;
  int32_t y;
};

// Each call advances gMainRandom, so every added or skipped call shifts all later numbers.
uint32_t Draw() { return NextRandom(&gMainRandom); }

bool HasSiteFlag(int32_t x, int32_t y) {
  return IsOnMap(x, y) && (GetCellRef(x, y)[kCellFlags] & kCellSite) != 0;
}
void SetSiteFlag(int32_t x, int32_t y) {
  if (IsOnMap(x, y)) GetCellRef(x, y)[kCellFlags] |= kCellSite;
}
// Flags the square of the half-width around a cell (cells with 0 < x, y < 256).
void ClaimSquare(int32_t cx, int32_t cy, int32_t half) {
  // Cells with x or y equal to 0 are skipped here, and off-map cells are skipped by SetSiteFlag.
  // For example, half 5 around (3,3) flags x and y from 1 to 8.
  for (int32_t x = cx - half; x <= cx + half; ++x)
    for (int32_t y = cy - half; y <= cy + half; ++y)
      if (x > 0 && y > 0) SetSiteFlag(x, y);
}

int32_t CellDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return IntDistance(x2 - x1, y2 - y1);
}

// Appends a site; null when the table is full.
SiteRecord* AddSite(uint8_t type, int32_t value) {
  // The count is checked before it is incremented, and the record is zeroed so nothing from an
  // earlier use of the slot remains. A new site starts as undiscovered.
  if (GetSiteTable().count >= kMaxSites) return nullptr;
  SiteRecord& s = GetSiteTable().sites[GetSiteTable().count++];
  s = SiteRecord{};
  s.type = type;
  s.namer = kSiteUndiscovered;
  s.value = value;
  return &s;
}
void AddCell(SiteRecord* s, int32_t x, int32_t y) {
  // Cells beyond kSiteCells are dropped without notice, and coordinates are stored as single
  // bytes.
  if (s->count >= kSiteCells) return;
  s->x[s->count] = uint8_t(x);
  s->y[s->count] = uint8_t(y);
  ++s->count;
}

// Placed sites use only cell 0. Their remaining x bytes, from kSiteAttrFirstByte on, hold
// attributes.
bool IsPlaced(const SiteRecord& s) { return s.type >= kFirstPlacedSite; }
int32_t CellCount(const SiteRecord& s) { return std::clamp(s.count, 0, kSiteCells); }

// Runs of cells with terrain byte t (or any river) from distance 1 along a direction.
int32_t RunLength(int32_t t, int32_t x, int32_t y, int32_t dx, int32_t dy, bool flagStops) {
  // Counts cells starting at distance 1, so the start cell is not counted. It stops at the map
  // edge, at a byte different from t that is not a river, or at a flagged cell when flagStops is
  // set. For example, lowland at distances 1 and 2 with ocean at 3 gives 2.
  int32_t n = 0;
  for (int32_t d = 1;; ++d) {
    const int32_t cx = x + dx * d, cy = y + dy * d;
    if (!IsOnMap(cx, cy)) break;
    const int32_t c = *GetCellRef(cx, cy);
    if (c != t && (c & kTerrainClassMask) != kClassRiver) break;
    if (flagStops && HasSiteFlag(cx, cy)) break;
    ++n;
  }
  return n;
}

int32_t MinRunLength(int32_t t, int32_t x, int32_t y) {
  // The shortest run over the eight directions, plus one for the cell itself. Because flags stop
  // runs, a claimed square next to a cell cuts its minimum down to 1.
  int32_t best = INT32_MAX;
  for (int32_t k = 0; k < 8; ++k) best = std::min(best, RunLength(t, x, y, kDx8[k], kDy8[k], true));
  return best + 1;
}

int32_t RunLengthSum(int32_t t, int32_t x, int32_t y) {
  int32_t sum = 0;
  for (int32_t k = 0; k < 8; ++k) sum += RunLength(t, x, y, kDx8[k], kDy8[k], false);
  return sum;
}

// How far the runs around a cell differ from their mean: low for a round patch.
int32_t RunShapeScore(int32_t t, int32_t x, int32_t y) {
  // Adds up the absolute differences between the truncated mean run and each direction's run plus
  // one. FindRegionFeatures takes the candidate with the lowest score as the next seed.
  const int32_t a = RunLengthSum(t, x, y) / 8;
  int32_t score = 0, e = 0;
  for (int32_t dx = -1; dx <= 1; ++dx) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
      if (dx != 0 || dy != 0) e = RunLength(t, x, y, dx, dy, false) + 1;
      score += std::abs(a - e);
    }
  }
  return score;
}

// A lowland variant's region needs candidate runs above this, and more cells than this.
int32_t RegionMinimum(int32_t variant, bool cells) {
  // Middle lowland needs a MinRunLength above 4 and a region larger than 5 cells. The other listed
  // variants need more than 3 in both cases. Any other variant gets INT32_MAX, which no run or
  // count exceeds, so it never forms a region.
  if (variant == kVariantMiddle) return cells ? 5 : 4;
  if (variant == kVariantNearWater || variant == kVariantCold || variant == kVariantFar ||
      variant == kVariantHigh)
    return 3;
  return INT32_MAX;
}

bool IsPlaceableShape(int32_t shape) {
  switch (shape) {
    case 1: case 2: case 3: case 7: case 8: case 10: case 11: case 14: return true;
    default: return false;
  }
}

enum TerrainKind { kFlatMiddle = 0, kFlatNearWater = 1, kHighland = 2, kOcean = 3, kFlat = 4 };

// A cell is flat when GetCellShape is 0. The near-water kind also accepts the cold variant.
// Highland and ocean ignore the shape, and kFlat accepts any flat cell.
bool MatchesKind(int32_t x, int32_t y, int32_t kind) {
  const uint8_t t = *GetCellRef(x, y);
  const bool flat = GetCellShape(x, y) == 0;
  const int32_t variant = t & kVariantMask;
  switch (kind) {
    case kFlatMiddle: return flat && variant == kVariantMiddle;
    case kFlatNearWater: return flat && (variant == kVariantNearWater || variant == kVariantCold);
    case kHighland: return (t & kTerrainClassMask) == kClassHighland;
    case kOcean: return (t & kTerrainClassMask) == kClassOcean;
    default: return flat;
  }
}

// The truncated percentage of the cells within the radius that match the kind.
int32_t PercentTerrainAround(int32_t x, int32_t y, int32_t r, int32_t kind) {
  // Scans the square but counts only cells within distance r, skipping cells with x or y at or
  // below 0 and off-map cells. For example, 13 matches out of 29 cells gives 44. With no cells
  // counted the result is 0.
  int32_t total = 0, match = 0;
  for (int32_t cx = x - r; cx <= x + r; ++cx) {
    for (int32_t cy = y - r; cy <= y + r; ++cy) {
      if (cx <= 0 || cy <= 0 || !IsOnMap(cx, cy) || CellDistance(x, y, cx, cy) > r) continue;
      ++total;
      if (MatchesKind(cx, cy, kind)) ++match;
    }
  }
  return total == 0 ? 0 : match * 100 / total;
}

// Only placed sites are compared, using Manhattan distance from their first cell.
bool IsFarFromSites(int32_t x, int32_t y) {
  for (int32_t i = 0; i < GetSiteTable().count; ++i) {
    const SiteRecord& s = GetSiteTable().sites[i];
    if (IsPlaced(s) && std::abs(s.x[0] - x) + std::abs(s.y[0] - y) <= kSiteSpacing) return false;
  }
  return true;
}

bool OpenGround(int32_t x, int32_t y, int32_t r) {
  return PercentTerrainAround(x, y, r, kFlat) > 60 && PercentTerrainAround(x, y, r, kOcean) < 20;
}
// The highland share is always measured at radius 2, whatever r is, and must lie between 61 and 89
// inclusive. Only the flat share (at least 30) uses r.
bool FoothillGround(int32_t x, int32_t y, int32_t r) {
  const int32_t high = PercentTerrainAround(x, y, 2, kHighland);
  return high >= 61 && high <= 89 && PercentTerrainAround(x, y, r, kFlat) >= 30;
}

// Types below 6 never pass. Type 29 skips the shape check and uses radius 10. Types 27, 28 and 30
// use radius 10, and type 26 uses the drawn radius.
bool PassesPlacementTest(int32_t type, int32_t x, int32_t y, int32_t r) {
  const bool shape = IsPlaceableShape(GetCellShape(x, y));
  if (type >= 6 && type <= 10) return shape && OpenGround(x, y, r);
  if (type >= 11 && type <= 15) return FoothillGround(x, y, r);
  if (type >= 16 && type <= 20) return shape && PercentTerrainAround(x, y, r, kFlatNearWater) >= 40;
  if (type >= 21 && type <= 25) return shape && PercentTerrainAround(x, y, r, kFlatMiddle) > 50;
  if (type == 29) return FoothillGround(x, y, kBonusRadius);
  if (type >= 26) return shape && OpenGround(x, y, type == 26 ? r : kBonusRadius);
  return false;
}

// A template value with a missing row counted as 0, so no range is below one.
int32_t TemplateOrZero(int32_t type, int32_t column) {
  // Because the value is clamped to 0, a range used as a modulus is at least 1, so Draw() % (range
  // + 1) never divides by zero and adds nothing for a missing row.
  return std::max(0, GetSiteTemplate(type, column));
}

// One try of a site type (firstType..firstType+4 for a range). False when the table is full.
bool TrySite(int32_t firstType, bool range) {
  // Draws happen in this order: x, y, any type draws, then the radius draw for types up to 26.
  // Coordinates fall in 10..245.
  const int32_t x = int32_t(Draw() % 236) + 10;
  const int32_t y = int32_t(Draw() % 236) + 10;
  int32_t type = firstType;
  if (firstType == 16) {
    // The first draw is always made; a cold near-water cell then takes type 19.
    type = int32_t(Draw() % 5) + 16;
    if ((*GetCellRef(x, y) & kVariantMask) == kVariantCold)
      type = 19;
    else
      while (type == 19) type = int32_t(Draw() % 5) + 16;
  } else if (range) {
    // A range try picks one of the five consecutive types starting at firstType.
    type = int32_t(Draw() % 5) + firstType;
  } else if (firstType >= 27) {
    // Bonus types draw one number and throw it away, where range tries would draw a type.
    Draw();
  }
  // For example, with a base of 4 (column 0) and a spread of 3 (column 1), the radius is 4 to 7.
  // Types above 26 keep radius 10.
  int32_t radius = kBonusRadius;
  if (type <= 26) {
    const uint32_t r = Draw() % uint32_t(TemplateOrZero(type, 1) + 1);
    radius = TemplateOrZero(type, 0) + int32_t(r);
  }
  // A full table returns false, which ends PlaceSites. A failed ground or spacing test returns
  // true, so the batch goes on without drawing u and v.
  if (GetSiteTable().count >= kMaxSites) return false;
  if (!PassesPlacementTest(type, x, y, radius) || !IsFarFromSites(x, y)) return true;
  SiteRecord* s = AddSite(uint8_t(type), kPlacedValue);
  AddCell(s, x, y);
  // u and v, and the type-28 draw, are made only for accepted sites.
  const uint32_t u = Draw(), v = Draw();
  uint8_t* attr = s->x + kSiteAttrFirstByte;
  // Bonus types always store radius 1, whatever radius was used for their test.
  attr[kSiteAttrRadius] = uint8_t(type >= 27 ? 1 : radius);
  attr[kSiteAttrPeak] =
      uint8_t(TemplateOrZero(type, 2) + int32_t(u % uint32_t(TemplateOrZero(type, 3) + 1)));
  attr[kSiteAttrFalloff] =
      uint8_t(TemplateOrZero(type, 4) + int32_t(v % uint32_t(TemplateOrZero(type, 5) + 1)));
  if (type == 28) attr[kSiteAttrType28] = uint8_t(Draw() % 4);
  return true;
}

int32_t ThingCell(int32_t fixed) { return WorldInt(fixed) / kWorldUnitsPerCell; }

// The owner of the things within two cells (Manhattan) of a cell: 100 for none, 101 for two
// different owners.
int32_t FindOwnerNear(int32_t x, int32_t y) {
  // The first owner found is kept. Any later thing with a different owner returns contested at
  // once, without scanning further. Null or empty list entries are skipped.
  int32_t owner = kSiteOwnerNobody;
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || ThingListAt(i).id == kNoThing) continue;
    if (std::abs(ThingCell(t->x) - x) + std::abs(ThingCell(t->y) - y) > kOwnerReach) continue;
    if (owner == kSiteOwnerNobody)
      owner = t->owner;
    else if (owner != t->owner)
      return kSiteOwnerContested;
  }
  return owner;
}

}  // namespace

// Climbs uphill. It first looks in the 5x5 square, and only if nothing there is higher, in the 9x9
// square. It moves to the highest strictly higher cell, the first one in scan order on ties, and
// off-map neighbours count as height 0. Each move strictly raises the height, so the loop ends. It
// returns y<<16|x at a peak, or 0 if it starts off-map or steps onto a flagged cell.
int32_t ClimbToPeak(int32_t x, int32_t y) {
  if (!IsOnMap(x, y)) return 0;
  for (;;) {
    const int32_t b = GetCellHeight(x, y);
    int32_t bestX = -1, bestY = -1, best = b;
    for (int32_t half = 2; half <= 4 && bestX < 0; half += 2) {
      for (int32_t dx = -half; dx <= half; ++dx) {
        for (int32_t dy = -half; dy <= half; ++dy) {
          const int32_t h = IsOnMap(x + dx, y + dy) ? GetCellHeight(x + dx, y + dy) : 0;
          if (h > best) {
            best = h;
            bestX = x + dx;
            bestY = y + dy;
          }
        }
      }
    }
    if (bestX < 0) return y << 16 | x;
    x = bestX;
    y = bestY;
    if (HasSiteFlag(x, y)) return 0;
  }
}

// Clears only the site bit, on every cell. Nothing happens when no map is allocated.
void ClearSiteCellFlags() {
  if (!gMapCells) return;
  for (int32_t i = 0; i < kMapSide * kMapSide; ++i)
    gMapCells[i * kCellBytes + kCellFlags] &= uint8_t(~kCellSite);
}

void FindHeightFeatures() {
  MainRandomOwner owner;
  ClearSiteCellFlags();
  int64_t sum = 0, n = 0;
  for (int32_t x = kScanLow; x <= kScanHigh; ++x)
    for (int32_t y = kScanLow; y <= kScanHigh; ++y)
      if (GetCellHeight(x, y) > 5) {
        sum += GetCellHeight(x, y);
        ++n;
      }
  // The mean covers only heights above 5 within the scan window, and falls back to 5 when there
  // are none.
  const int32_t mean = n == 0 ? 5 : int32_t(sum / n);

  std::vector<Cell> peaks;
  // Starts a climb from every second cell. Flagged cells are skipped, so cells inside a found
  // peak's claimed 11x11 square start no new climb.
  for (int32_t x = kScanLow; x < kScanHigh; x += 2) {
    for (int32_t y = kScanLow; y < kScanHigh; y += 2) {
      if (HasSiteFlag(x, y)) continue;
      const int32_t p = ClimbToPeak(x, y);
      const int32_t px = p & 0xFFFF, py = p >> 16;
      // A peak counts only if it is strictly above the mean and of highland class.
      if (GetCellHeight(px, py) <= mean || (GetCellTerrain(px, py) & kTerrainClassMask) != kClassHighland)
        continue;
      if (int32_t(peaks.size()) >= kMaxPeaks) continue;
      peaks.push_back({px, py});
      ClaimSquare(px, py, kPeakClaim);
    }
  }
  for (const Cell& p : peaks) {
    // The value is the peak's height times 10. The loop stops at the first full-table null.
    SiteRecord* s = AddSite(kSitePeak, GetCellHeight(p.x, p.y) * 10);
    if (!s) break;
    AddCell(s, p.x, p.y);
  }
  // High areas: clusters of three or more peaks, each within 15 cells of another.
  std::vector<bool> used(peaks.size(), false);
  // Grows each group one peak at a time, adding any unused peak within 15 cells of any member,
  // until a round adds none. For example, with A-B 10, B-C 12 and A-C 22, A's group takes B and
  // then C. Groups of one or two peaks are dropped, but their peaks stay used.
  for (size_t seed = 0; seed < peaks.size(); ++seed) {
    if (used[seed]) continue;
    used[seed] = true;
    std::vector<size_t> group{seed};
    for (bool added = true; added;) {
      added = false;
      for (size_t g = 0; g < group.size() && !added; ++g) {
        for (size_t p = 0; p < peaks.size() && !added; ++p) {
          if (used[p]) continue;
          const Cell& a = peaks[group[g]];
          if (CellDistance(a.x, a.y, peaks[p].x, peaks[p].y) <= kClusterDistance) {
            used[p] = true;
            group.push_back(p);
            added = true;
          }
        }
      }
    }
    if (group.size() <= 2) continue;
    int32_t heights = 0;
    for (size_t g : group) heights += GetCellHeight(peaks[g].x, peaks[g].y);
    SiteRecord* s = AddSite(kSiteHighArea, heights * 10);
    if (!s) break;
    for (size_t g : group) AddCell(s, peaks[g].x, peaks[g].y);
  }
}

// Candidates are lowland cells whose shortest run beats their variant's threshold. Each candidate
// flags a 7x7 square, so flagged cells next to later cells cut those cells' runs to zero and keep
// candidates apart.
void FindRegionFeatures() {
  ClearSiteCellFlags();
  std::vector<Cell> candidates;
  for (int32_t x = kScanLow; x <= kScanHigh && int32_t(candidates.size()) < kMaxCandidates; ++x) {
    for (int32_t y = kScanLow; y <= kScanHigh; ++y) {
      const int32_t t = GetCellTerrain(x, y);
      if ((t & kTerrainClassMask) != kClassLowland) continue;
      if (MinRunLength(t, x, y) <= RegionMinimum(t & kVariantMask, false)) continue;
      candidates.push_back({x, y});
      ClaimSquare(x, y, kRegionClaim);
      if (int32_t(candidates.size()) >= kMaxCandidates) break;
    }
  }
  while (!candidates.empty() && GetSiteTable().count < kMaxSites) {
    size_t seed = 0;
    int32_t bestScore = INT32_MAX;
    for (size_t i = 0; i < candidates.size(); ++i) {
      const Cell& c = candidates[i];
      const int32_t score = RunShapeScore(GetCellTerrain(c.x, c.y), c.x, c.y);
      if (score < bestScore) {
        bestScore = score;
        seed = i;
      }
    }
    // Region members must match the seed's terrain byte exactly, variant included.
    const int32_t t = GetCellTerrain(candidates[seed].x, candidates[seed].y);
    std::vector<Cell> region{candidates[seed]};
    // Taking the seed out of the list means it is never scored again, even if its region is later
    // discarded.
    candidates.erase(candidates.begin() + std::ptrdiff_t(seed));
    int32_t value = 0;
    for (bool added = true; added && region.size() < size_t(kSiteCells);) {
      added = false;
      // Each round first skips need = isqrt(size) matching candidates, counted across all members,
      // then takes the next one. For example, at 4 cells it skips 2 and takes the third match.
      // Each added cell adds 10; the seed adds nothing.
      const int32_t need = int32_t(ISqrt64(region.size()));
      int32_t counter = 0;
      for (size_t r = 0; r < region.size() && !added; ++r) {
        for (size_t c = 0; c < candidates.size(); ++c) {
          const Cell& k = candidates[c];
          if (GetCellTerrain(k.x, k.y) != t ||
              CellDistance(region[r].x, region[r].y, k.x, k.y) > kRegionDistance)
            continue;
          if (++counter <= need) continue;
          region.push_back(k);
          candidates.erase(candidates.begin() + std::ptrdiff_t(c));
          value += 10;
          added = true;
          break;
        }
      }
    }
    // Cells of a too-small region are already gone from the candidates, so they cannot seed again.
    // For example, 8 added cells give a site value of 800.
    if (int32_t(region.size()) <= RegionMinimum(t & kVariantMask, true)) continue;
    SiteRecord* s = AddSite(kSiteRegion, value * 10);
    if (!s) break;
    for (const Cell& c : region) AddCell(s, c.x, c.y);
  }
}

void FindRiverFeatures() {
  auto isRiver = [](int32_t x, int32_t y) {
    const int32_t t = GetCellTerrain(x, y);
    // A negative terrain value, or a river with the high variant, is not treated as river.
    return t >= 0 && (t & kTerrainClassMask) == kClassRiver && (t & kVariantMask) != kVariantHigh;
  };
  for (int32_t x = kScanLow; x <= kScanHigh; ++x) {
    for (int32_t y = kScanLow; y <= kScanHigh; ++y) {
      if (GetSiteTable().count >= kMaxSites) return;
      if (!isRiver(x, y)) continue;
      bool fed = false;
      // A cell is fed when a neighbouring river's flow points into it. Only unfed cells start a
      // course, so each course begins at a source.
      for (int32_t k = 0; k < 4 && !fed; ++k) {
        const int32_t nx = x + kFlowDx[k], ny = y + kFlowDy[k];
        if (!isRiver(nx, ny)) continue;
        const int32_t f = (GetCellTerrain(nx, ny) & kVariantMask) >> 3;
        fed = nx + kFlowDx[f & 3] == x && ny + kFlowDy[f & 3] == y;
      }
      if (fed) continue;
      std::vector<Cell> course;
      int32_t cx = x, cy = y, steps = 0;
      // The walk follows the flow until it leaves river cells or reaches the step cap. A recorded
      // fifth step can be the first non-river cell. The value is steps times 10.
      while (steps < kRiverMaxSteps && isRiver(cx, cy)) {
        const int32_t f = (GetCellTerrain(cx, cy) & kVariantMask) >> 3;
        cx += kFlowDx[f & 3];
        cy += kFlowDy[f & 3];
        ++steps;
        if (steps % kRiverRecordEvery == 0) course.push_back({cx, cy});
      }
      if (steps <= kRiverMinSteps) continue;
      SiteRecord* s = AddSite(kSiteRiver, steps * 10);
      AddCell(s, x, y);
      for (const Cell& c : course) AddCell(s, c.x, c.y);
    }
  }
}

void PlaceSites() {
  MainRandomOwner owner;
  const LiveGameSettings& settings = LiveSettings();
  // Resources 0, 1 and 2 give 10, 25 and 40 passes; any other value gives 0. The tutorial scenario
  // forces 50, and the debug switch adds 30.
  int32_t passes = settings.resources == 0 ? 10 : settings.resources == 1 ? 25
                 : settings.resources == 2 ? 40 : 0;
  if (settings.scenario == kTemplateTutorial) passes = 50;
  if (IsDebugSwitchOn(kDebugMoreSites)) passes += 30;
  // Bonus sites are off only when resources is 3 and the final pass count is even. For example,
  // resources 3 with the debug switch gives 30 passes and no bonus tries.
  const bool bonusSites = !(settings.resources == 3 && passes % 2 == 0);
  struct Batch {
    int32_t firstType;
    int32_t tries;
    bool range;
  };
  // Each pass runs the batches in this order, then one try each of 27, 30, 29 and 28. A full table
  // stops every later try.
  static constexpr Batch kBatches[] = {{16, 300, true}, {21, 50, true}, {6, 20, true},
                                       {11, 50, true},  {26, 20, false}};
  static constexpr int32_t kBonusOrder[] = {27, 30, 29, 28};
  for (int32_t pass = 0; pass < passes; ++pass) {
    for (const Batch& b : kBatches)
      for (int32_t i = 0; i < b.tries; ++i)
        if (!TrySite(b.firstType, b.range)) return;
    if (!bonusSites) continue;
    for (int32_t type : kBonusOrder)
      if (!TrySite(type, false)) return;
  }
}

int32_t GetSiteTemplate(int32_t type, int32_t column) {
  // Column c is read from entry c+1 of the row whose entry 0 equals the type. The search stops at
  // the end marker, and an unknown type or a column outside 0..5 gives -1.
  if (column < 0 || column > 5) return -1;
  for (int32_t i = 0; i < kSiteTemplateRows; ++i) {
    if (gSiteTemplates[i][0] == kSiteTemplateEnd) break;
    if (gSiteTemplates[i][0] == type) return gSiteTemplates[i][1 + column];
  }
  return -1;
}

void MarkSiteCells() {
  ClearSiteCellFlags();
  for (int32_t i = 0; i < GetSiteTable().count; ++i) {
    SiteRecord& s = GetSiteTable().sites[i];
    // Placed sites flag only their first cell, since their other x bytes hold attributes, and
    // their marker attribute is reset to 0.
    for (int32_t c = 0; c < (IsPlaced(s) ? 1 : CellCount(s)); ++c) SetSiteFlag(s.x[c], s.y[c]);
    if (IsPlaced(s)) s.x[kSiteAttrFirstByte + kSiteAttrMarker] = 0;
  }
}

void UpdateSiteOwners() {
  for (int32_t i = 0; i < GetSiteTable().count; ++i) {
    SiteRecord& s = GetSiteTable().sites[i];
    if (!IsPlaced(s)) continue;
    int32_t owner = FindOwnerNear(s.x[0], s.y[0]);
    // With no nearby things, a site that has a namer takes that namer as owner. A contested result
    // is kept as it is.
    if (owner == kSiteOwnerNobody && s.namer != kSiteUndiscovered) owner = s.namer;
    s.x[kSiteAttrFirstByte + kSiteAttrOwner] = uint8_t(owner);
  }
}

ThingId FindThingNear(int32_t x, int32_t y, int32_t radius) {
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing || e.id == kNoThing) continue;
    // Works in world units through WorldInt. The 64-bit square avoids overflow for far things.
    const int64_t dx = int64_t(WorldInt(e.thing->x)) - x, dy = int64_t(WorldInt(e.thing->y)) - y;
    const int64_t square = dx * dx + dy * dy;
    const int32_t d = square > INT32_MAX ? kOverflowDistance : int32_t(ISqrt64(uint64_t(square)));
    // Returns the first thing in list order that lies within the radius, which need not be the
    // nearest.
    if (d <= radius) return e.id;
  }
  return kNoThing;
}

