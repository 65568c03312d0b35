// Building answers read the type tables at the building's type and level. Terrain modifiers
// scan the map around the footprint (model/terrain_yield.h) only for a commodity that the row
// actually outputs, since a zero base output makes the modifier irrelevant.
//
// Buildings are found by cell through a walk of the thing list; only the first 4 x 4 cells of
// a footprint are looked at.
#include "model/building.h"

#include <algorithm>

#include "engine/strings.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/site_table.h"
#include "model/terrain_yield.h"
#include "model/thing_store.h"
#include "model/type_tables.h"

namespace {
// How far left of and above a cell a building's top-left cell may lie.
constexpr int32_t kFootprintReach = 3;
// The level whose row gives a type's footprint, and the housing of a colony below level 1.
constexpr int32_t kReferenceLevel = 1;
constexpr int32_t kPercent = 100;

bool IsCommodity(int32_t c) { return c >= 0 && c < kCommodityCount; }
}  // namespace

Building::Building() { SetContainer(kNoThing); }

TrainingBuilding::TrainingBuilding() {
  for (uint8_t& mode : modes) mode = kModeOff;
}

bool BuildingFootprint(int32_t type, int32_t* width, int32_t* height) {
  const BuildingType* row = BuildingTypeRow(FindBuildingType(type, kReferenceLevel));
  *width = row ? row->width : 0;
  *height = row ? row->height : 0;
  return row != nullptr;
}

const char* Building::GetTypeName() {
  if (owner == kNativeOwner) return ModelString(MakeStringId("NNNM"));
  return ModelString(MakeStringId("Abla") + type);
}

int32_t Building::Destroy() {
  int32_t w = 0, h = 0;
  BuildingFootprint(type, &w, &h);
  const int32_t cx = CellX(), cy = CellY();
  for (int32_t i = 0; i < w; ++i)
    for (int32_t j = 0; j < h; ++j) ClearCellBuilt(cx + i, cy + j);
  UnregisterThing(GetId());
  DestroyThingObject(this, kDestroyFreeSlot);
  return 0;
}

int32_t Building::OutputX100AtLevel(int32_t commodity, int32_t atLevel) {
  if (!IsCommodity(commodity)) return 0;
  const int32_t base = BuildingTypeOutput(owner, type, atLevel, commodity);
  if (base == 0) return 0;
  return base * (kPercent + GetTerrainModifier(commodity));
}

int32_t Building::UpkeepAtLevel(int32_t commodity, int32_t atLevel) {
  if (!IsCommodity(commodity)) return 0;
  return BuildingTypeUpkeep(owner, type, atLevel, commodity);
}

int32_t Building::GetOutputX100(int32_t commodity) { return OutputX100AtLevel(commodity, level); }

int32_t Building::GetOutput(int32_t commodity) { return GetOutputX100(commodity) / kPercent; }

int32_t Building::GetUpkeep(int32_t commodity) { return UpkeepAtLevel(commodity, level); }

int32_t Building::ColonyLevel() {
  Thing* colony = FindThing(container);
  return colony && colony->kind == kKindColony ? colony->GetLevel() : 0;
}

int32_t Building::GetHousing() {
  const int32_t atLevel = ColonyLevel() < 1 ? kReferenceLevel : level;
  return BuildingTypeHousing(owner, type, atLevel);
}

// A level-4 building has no next row, so it gains nothing even with an upgrade flagged.
int32_t Building::GetHousingGain() {
  if (type != kHousingType || level >= kMaxBuildingLevel) return 0;
  if (level != 0 && !IsUpgrading()) return 0;
  if (ColonyLevel() < 1) return 0;
  return BuildingTypeHousing(owner, type, level + 1) - BuildingTypeHousing(owner, type, level);
}

int32_t Building::GetBuildingJobs() { return EuropeanJobs(type, level); }

int32_t Building::GetBuildingJobsGain() {
  if (level != 0 && !IsUpgrading()) return 0;
  if (level + 1 > kMaxBuildingLevel) return 0;
  return EuropeanJobs(type, level + 1) - EuropeanJobs(type, level);
}

int32_t Building::GetGrowthBonus() { return type == kGrowthType ? GetSiteBonus() : 0; }

int32_t Building::GetSiteBonus() {
  if (type == kGrowthType) return level * SiteYieldType26(CellX(), CellY(), owner);
  return ProducerSiteYield(type, CellX(), CellY(), owner);
}

int32_t Building::GetTerrainYield() { return ComputeTerrainYield(CellX(), CellY(), type, owner); }

int32_t Building::ModifierWithRank(int32_t productType) {
  if (type != productType) return 0;
  return TerrainFormula(CellX(), CellY(), type, owner) + ComputeRankBonus(this);
}

int32_t Building::GetGoldTerrainModifier() {
  int32_t m = ModifierWithRank(kGoldType);
  if (type == kGoldType && PlayerNation(owner) == kNativeNation) m = std::max(m, kNativeGoldFloor);
  return m;
}

int32_t Building::GetMetalTerrainModifier() { return ModifierWithRank(kMetalType); }
int32_t Building::GetCropsTerrainModifier() { return ModifierWithRank(kCropsType); }
int32_t Building::GetWoodTerrainModifier() { return ModifierWithRank(kWoodType); }

int32_t Building::GetGoodsTerrainModifier() {
  return type == kGoodsType ? TerrainFormula(CellX(), CellY(), type, owner) : 0;
}

int32_t Building::GetTerrainModifier(int32_t commodity) {
  int32_t m = 0;
  switch (commodity) {
    case kGold: m = GetGoldTerrainModifier(); break;
    case kMetal: m = GetMetalTerrainModifier(); break;
    case kGoods: m = GetGoodsTerrainModifier(); break;
    case kWood: m = GetWoodTerrainModifier(); break;
    case kCrops: m = GetCropsTerrainModifier(); break;
    default: return 0;
  }
  if (Host().IsComputerPlayer(owner)) m = ScaleForDifficulty(m, LiveSettings().difficulty);
  return m;
}

Building* FindBuildingAtCell(int32_t cellX, int32_t cellY) {
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindBuilding) continue;
    const int32_t dx = cellX - WorldInt(t->x) / kWorldUnitsPerCell;
    const int32_t dy = cellY - WorldInt(t->y) / kWorldUnitsPerCell;
    if (dx < 0 || dx > kFootprintReach || dy < 0 || dy > kFootprintReach) continue;
    int32_t w = 0, h = 0;
    if (!BuildingFootprint(t->GetType(), &w, &h) || dx >= w || dy >= h) continue;
    if (auto* b = dynamic_cast<Building*>(t)) return b;
  }
  return nullptr;
}
