// The cell scans count the cells around a footprint into eight counters, one per column of a
// modifier row, and weigh them with that row. Crops and wood count each cell once, by the
// first rule that fits; gold and metal count each cell by its class and again by its variant,
// plus one for every sloped cell that is not highland. Cells in row or column 0, and beyond
// 255, count nothing.
#include "model/terrain_yield.h"

#include <algorithm>
#include <iterator>

#include "model/building.h"
#include "model/colony.h"
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/site_table.h"
#include "model/thing_store.h"
#include "model/type_tables.h"

namespace {

// Rows of the modifier table.
constexpr int32_t kCropsRow = 2;
constexpr int32_t kMineRow = 4;  // gold and metal
constexpr int32_t kWoodRow = 5;
// Scan borders around the footprint.
constexpr int32_t kCropsBorder = 1;
constexpr int32_t kWoodBorder = 2;
constexpr int32_t kMineBorder = 3;

// Terrain classes and variants that the scans count.
constexpr int32_t kClassOcean = 1;
constexpr int32_t kClassInlandWater = 2;
constexpr int32_t kClassRiver = 3;
constexpr int32_t kClassHighland = 6;
constexpr int32_t kVariantShift = 3;
constexpr int32_t kVariantMask = 7;

// Counter indices, in the order of a row's columns.
enum Counter : int32_t { kA, kB, kC, kD, kE, kF, kG, kH, kCounters };

// Variant -> counter (-1: not counted): 1 E, 2 D, 3 C, 5 H, 6 G.
constexpr int32_t kVariantCounter[8] = {-1, kE, kD, kC, -1, kH, kG, -1};

// The gold branch pays 100 less than the metal one for the same ground.
constexpr int32_t kGoldBase = -100;

// Resource scaling as numerator / denominator for positive and negative v.
struct Scale {
  int32_t positiveNum, positiveDen, negativeNum, negativeDen;
};
constexpr Scale kResourceScales[] = {{50, 100, 100, 50}, {75, 100, 100, 75}, {100, 100, 100, 100}};

constexpr int32_t kDifficultyPercent[] = {-20, 0, 20, 40, 60};
constexpr int32_t kPercent = 100;

// Rank bonus: each step pays weight x min(rest, step); the weight halves.
constexpr int32_t kRankStep = 20;
constexpr int32_t kRankFirstWeight = 100;
constexpr int32_t kCropsRankWeight = 4;

bool ScannedCell(int32_t x, int32_t y) { return x > 0 && x < kMapSide && y > 0 && y < kMapSide; }

int32_t FootprintWidth(int32_t type) {
  int32_t w = 0, h = 0;
  BuildingFootprint(type, &w, &h);
  return w;
}

int32_t Weigh(const int32_t (&count)[kCounters], int32_t row) {
  int32_t sum = 0;
  for (int32_t i = 0; i < kCounters; ++i) sum += gModifierTable[row][i] * count[i];
  return sum;
}

// Crops (its B column takes classes 2 and 3) and wood (class 3 only): each cell counts once.
int32_t FieldSum(int32_t x, int32_t y, int32_t width, int32_t border, int32_t row, bool crops) {
  int32_t count[kCounters] = {};
  for (int32_t i = -border; i <= width - 1 + border; ++i) {
    for (int32_t j = -border; j <= width - 1 + border; ++j) {
      const int32_t cx = x + i, cy = y + j;
      if (!ScannedCell(cx, cy)) continue;
      const uint8_t terrain = GetCellRef(cx, cy)[kCellTerrain];
      const int32_t cls = terrain & kTerrainClassMask;
      if (cls == kClassOcean) {
        ++count[kA];
      } else if (cls == kClassRiver || (crops && cls == kClassInlandWater)) {
        ++count[kB];
      } else if (cls == kClassHighland) {
        ++count[kF];
      } else {
        const int32_t counter = kVariantCounter[(terrain >> kVariantShift) & kVariantMask];
        if (counter >= 0) ++count[counter];
      }
    }
  }
  return Weigh(count, row);
}

// Gold and metal: each cell counts by class and by variant; S the sloped cells that are not
// highland. Returns false when no highland cell was seen (the mine has nothing to work).
bool MineSum(int32_t x, int32_t y, int32_t width, int32_t* sum) {
  int32_t count[kCounters] = {};
  int32_t sloped = 0;
  for (int32_t i = -kMineBorder; i <= width - 1 + kMineBorder; ++i) {
    for (int32_t j = -kMineBorder; j <= width - 1 + kMineBorder; ++j) {
      const int32_t cx = x + i, cy = y + j;
      if (!ScannedCell(cx, cy)) continue;
      const uint8_t* cell = GetCellRef(cx, cy);
      const int32_t cls = cell[kCellTerrain] & kTerrainClassMask;
      if (cls == kClassRiver) ++count[kB];
      else if (cls == kClassOcean) ++count[kA];
      else if (cls == kClassHighland) ++count[kF];
      const int32_t counter = kVariantCounter[(cell[kCellTerrain] >> kVariantShift) & kVariantMask];
      if (counter >= 0) ++count[counter];
      if (cls != kClassHighland && (cell[kCellFlags] & kShapeMask) != 0) ++sloped;
    }
  }
  count[kB] = std::min(count[kB], count[kF]);
  *sum = Weigh(count, kMineRow) + sloped;
  return count[kF] != 0;
}
}  // namespace

int32_t ResourcesSetting() { return int32_t(uint16_t(LiveSettings().resources)); }
void SetResourcesSetting(int32_t setting) { LiveSettings().resources = int16_t(setting); }

int32_t ScaleByResourcesFor(int32_t v, int32_t setting) {
  if (setting < 0 || setting >= int32_t(std::size(kResourceScales))) return v;
  const Scale& s = kResourceScales[setting];
  return v >= 0 ? v * s.positiveNum / s.positiveDen : v * s.negativeNum / s.negativeDen;
}

int32_t ScaleByResources(int32_t v) { return ScaleByResourcesFor(v, ResourcesSetting()); }

int32_t TerrainFormula(int32_t x, int32_t y, int32_t buildingType, int32_t owner) {
  const int32_t width = FootprintWidth(buildingType);
  switch (buildingType) {
    case kCropsType:
      return ScaleByResources(FieldSum(x, y, width, kCropsBorder, kCropsRow, true)) +
             SiteYieldForBuilding2(x, y, owner);
    case kWoodType:
      return ScaleByResources(FieldSum(x, y, width, kWoodBorder, kWoodRow, false)) +
             SiteYieldForBuilding5(x, y, owner);
    case kGoldType: {
      int32_t sum = 0;
      const int32_t site = SiteYieldForBuilding3(x, y, owner);
      if (!MineSum(x, y, width, &sum)) return site + kGoldBase;
      return ScaleByResources(sum) + kGoldBase + site;
    }
    case kMetalType: {
      int32_t sum = 0;
      const int32_t site = SiteYieldForBuilding4(x, y, owner);
      if (!MineSum(x, y, width, &sum)) return site;
      return ScaleByResources(sum) + site;
    }
    case kGoodsType:
      return SiteYieldForBuilding6(x, y, owner);
    default:
      return 0;
  }
}

int32_t ComputeTerrainYield(int32_t x, int32_t y, int32_t buildingType, int32_t owner) {
  int32_t m = TerrainFormula(x, y, buildingType, owner);
  if (buildingType == kGoldType && owner != -1 && PlayerNation(owner) == kNativeNation)
    m = std::max(m, kNativeGoldFloor);
  return m;
}

int32_t ProducerSiteYield(int32_t buildingType, int32_t x, int32_t y, int32_t owner) {
  switch (buildingType) {
    case kCropsType: return SiteYieldForBuilding2(x, y, owner);
    case kGoldType: return SiteYieldForBuilding3(x, y, owner);
    case kMetalType: return SiteYieldForBuilding4(x, y, owner);
    case kWoodType: return SiteYieldForBuilding5(x, y, owner);
    case kGoodsType: return SiteYieldForBuilding6(x, y, owner);
    default: return 0;
  }
}

int32_t RankBonusFor(int32_t buildingType, const int32_t* levelSums) {
  // The branches in their ranking order, each with the type that carries it.
  const int32_t value[] = {kCropsRankWeight * levelSums[kCropsType],
                           levelSums[kGoldType] + levelSums[kMetalType], levelSums[kWoodType]};
  const int32_t carrier[] = {kCropsType, kGoldType, kWoodType};
  int32_t leader = carrier[0], top = value[0], second = 0;
  for (int32_t i = 1; i < int32_t(std::size(value)); ++i) {
    if (value[i] > top) {
      second = top;
      top = value[i];
      leader = carrier[i];
    } else if (value[i] > second) {
      second = value[i];
    }
  }
  const bool qualifies =
      buildingType == leader || (buildingType == kMetalType && leader == kGoldType);
  if (!qualifies) return 0;
  int32_t sum = 0;
  int32_t weight = kRankFirstWeight;
  for (int32_t rest = top - second; rest > 0 && weight > 0; rest -= kRankStep) {
    sum += weight * std::min(rest, kRankStep);
    weight /= 2;
  }
  return sum / kPercent;
}

int32_t ComputeRankBonus(Building* building) {
  if (!building) return 0;
  Colony* colony = dynamic_cast<Colony*>(FindThing(building->container));
  if (!colony || colony->kind != kKindColony) return 0;
  int32_t sums[kBuildingTypeCount];
  colony->GetAllBuildingLevels(sums);
  return RankBonusFor(building->type, sums);
}

int32_t ScaleForDifficulty(int32_t modifier, int32_t difficulty) {
  if (difficulty < 0 || difficulty >= int32_t(std::size(kDifficultyPercent))) return modifier;
  return (modifier + kPercent) * (kDifficultyPercent[difficulty] + kPercent) / kPercent - kPercent;
}
