// Buildings: the objects that make up a colony or a native village. A building stands on a
// footprint of map cells whose top-left cell is its position; its container is its colony.
// Costs, outputs, upkeeps and housing come from the owner's building table at the building's
// type and level; jobs and footprints from the European table. A type has one footprint at
// every level (the rules loader checks it), read from its level-1 row.
#pragma once
#include <cstdint>

#include "model/thing.h"

// Bits of Building::buildingFlags.
constexpr uint8_t kBuildingUpgradeWaiting = 0x02;  // paid; the turn update raises the level
constexpr uint8_t kBuildingDemolishQueued = 0x04;
constexpr uint8_t kBuildingUnitClassMask = 0x70;   // class + 1 of the unit in production
constexpr uint8_t kBuildingUpgradedThisTurn = 0x80;

constexpr int32_t kMaxBuildingLevel = 4;

// Building types with rules of their own in the model.
constexpr int32_t kCityCenterType = 0;
constexpr int32_t kTradingPostType = 1;
// The producers, one per product (model/terrain_yield.h).
constexpr int32_t kCropsType = 2;
constexpr int32_t kGoldType = 3;
constexpr int32_t kMetalType = 4;
constexpr int32_t kWoodType = 5;
constexpr int32_t kGoodsType = 6;
constexpr int32_t kDefenceType = 7;
constexpr int32_t kHousingType = 8;
constexpr int32_t kGrowthType = 10;
constexpr int32_t kTrainingType = 11;

class Building : public Thing {
 public:
  static constexpr uint8_t kSaveCode = 2;
  Building();
  int32_t Write(int32_t file) override;
  int32_t Read(int32_t file) override;

  uint8_t type = 0;              // building type 0..11
  uint8_t level = 0;             // 0 while under construction, then 1..4
  uint8_t productionDetail = 0;  // level of the unit ordered here
  uint8_t buildingFlags = 0;

  const char* GetTypeName() override;
  const char* GetName() override { return GetTypeName(); }
  int32_t GetType() override { return type; }
  int32_t GetLevel() override { return level; }
  // Clears the footprint's built marks, unregisters the building and returns its slot; 0.
  int32_t Destroy() override;

  // Outputs in whole units and x100, scaled by the terrain modifier; 0 outside 0..4.
  int32_t GetOutput(int32_t commodity) override;
  int32_t GetOutputX100(int32_t commodity) override;
  int32_t GetUpkeep(int32_t commodity) override;
  int32_t GetGoldOutput() override { return GetOutput(kGold); }
  int32_t GetMetalOutput() override { return GetOutput(kMetal); }
  int32_t GetCropsOutput() override { return GetOutput(kCrops); }
  int32_t GetWoodOutput() override { return GetOutput(kWood); }
  int32_t GetGoodsOutput() override { return GetOutput(kGoods); }
  int32_t GetGoldUpkeep() override { return GetUpkeep(kGold); }
  int32_t GetMetalUpkeep() override { return GetUpkeep(kMetal); }
  int32_t GetCropsUpkeep() override { return GetUpkeep(kCrops); }
  int32_t GetWoodUpkeep() override { return GetUpkeep(kWood); }
  int32_t GetGoodsUpkeep() override { return GetUpkeep(kGoods); }

  // The row's housing; the level-1 row's while the colony's level is below 1.
  int32_t GetHousing() override;
  // Housing building only, while the colony has reached level 1 and this building is at level
  // 0 or has an upgrade waiting: housing(level + 1) - housing(level); else 0.
  int32_t GetHousingGain() override;
  int32_t GetBuildingJobs() override;
  // At level 0 or with an upgrade waiting, below level 4: jobs(level + 1) - jobs(level).
  int32_t GetBuildingJobsGain() override;
  // A growth building's site bonus; else 0.
  int32_t GetGrowthBonus() override;
  // The site yield of the building's product at its top-left cell for its owner; a growth
  // building's is level x the type-26 yield.
  int32_t GetSiteBonus() override;
  int32_t GetTerrainYield() override;
  int32_t IsUpgrading() override { return (buildingFlags & kBuildingUpgradeWaiting) ? 1 : 0; }

  // The product formula plus the rank bonus for the building's own product (goods: no bonus);
  // 0 for a building of another product.
  int32_t GetGoldTerrainModifier() override;
  int32_t GetMetalTerrainModifier() override;
  int32_t GetCropsTerrainModifier() override;
  int32_t GetWoodTerrainModifier() override;
  int32_t GetGoodsTerrainModifier() override;
  // The modifier of a commodity 0..4, scaled by the difficulty for a computer player's
  // building; 0 for another commodity.
  int32_t GetTerrainModifier(int32_t commodity) override;

  // Output x100 and upkeep as if the building stood at `atLevel`; the production of a turn in
  // which the building was upgraded counts its old level.
  int32_t OutputX100AtLevel(int32_t commodity, int32_t atLevel);
  int32_t UpkeepAtLevel(int32_t commodity, int32_t atLevel);

  int32_t CellX() const { return WorldInt(x) / kWorldUnitsPerCell; }
  int32_t CellY() const { return WorldInt(y) / kWorldUnitsPerCell; }

 private:
  // The level of the colony that holds the building (0 without one).
  int32_t ColonyLevel();
  int32_t ModifierWithRank(int32_t productType);
};

// The training building (type 11) with its 35 bytes of training settings.
class TrainingBuilding : public Building {
 public:
  static constexpr uint8_t kSaveCode = 6;
  static constexpr int32_t kTrainingModes = 6;
  static constexpr int32_t kGroupSize = 3;
  static constexpr uint8_t kModeOff = 2;
  TrainingBuilding();
  int32_t Write(int32_t file) override;
  int32_t Read(int32_t file) override;

  uint8_t modes[kTrainingModes];
  uint8_t shipMode = kModeOff;
  int32_t groupA[kGroupSize] = {};
  int32_t groupB[kGroupSize] = {};
  int32_t lastAmount = 0;
};

// The footprint of a building type in cells (its level-1 row of the European table); false,
// with 0 x 0, for a type without a row.
bool BuildingFootprint(int32_t type, int32_t* width, int32_t* height);

// The first building in thing-list order whose top-left cell lies 0 to 3 cells left of and
// above the cell and whose footprint reaches it; or null. A footprint is thus found only from
// its first 4 x 4 cells.
Building* FindBuildingAtCell(int32_t cellX, int32_t cellY);
