// Colonies and native villages. A village is a colony owned by the natives, with warriors and
// an attitude toward each seat.
//
// A colony holds no list of its things: its buildings and the units standing in it are the
// registered things whose container is the colony's id, found by walks of the thing list in
// list order. Its answers to the common interface are sums over them.
#pragma once
#include <cstdint>

#include "model/building.h"
#include "model/thing.h"
#include "model/thing_store.h"

class CommodityLot;

// Bits of Colony::colonyFlags.
constexpr uint8_t kColonyExport = 0x02;
constexpr uint8_t kColonyPlanning = 0x04;   // automatic planning in force this turn
constexpr uint8_t kColonyAutomatic = 0x08;
constexpr uint8_t kColonyRaided = 0x10;

// Bits of Village::villageFlags.
constexpr uint8_t kVillageFederated = 0x01;
constexpr uint8_t kVillageRegrowTwo = 0x02;

// Text buffers given to the colony's operations hold at least this many bytes.
constexpr int32_t kColonyTextSize = 256;

class Colony : public Thing {
 public:
  static constexpr uint8_t kSaveCode = 1;
  static constexpr int32_t kNameSize = 30;
  static constexpr int32_t kBuildingTypeCount = 12;
  static constexpr int32_t kDefenceValues = 4;
  Colony();
  int32_t Write(int32_t file) override;
  int32_t Read(int32_t file) override;

  char name[kNameSize] = {};
  ThingId storeId = kNoThing;
  int32_t housingPlaced = 0;
  int32_t population = 0;
  int32_t jobsPlaced = 0;
  int32_t spareCount = 0;
  // The city center once found (-1 until then); never saved. Kept as an id and checked on
  // every use, so a demolished city center is never reached.
  ThingId cityCenterCache = kNoThing;
  // Per-type level sums, held (not -1) only while a production pass runs, during which no
  // level changes; outside it every sum is computed from the buildings.
  int32_t buildingLevels[kBuildingTypeCount];
  uint8_t defence[kDefenceValues] = {};
  uint8_t colonyFlags = 0;

  const char* GetTypeName() override;
  const char* GetName() override { return name; }
  // The level of the city center; 0 while the colony has none (between its founding and the
  // placing of its city center).
  int32_t GetLevel() override;
  int32_t GetCenterLevel() override { return GetLevel(); }
  // The first building of type 0 among its buildings; none is fatal.
  Building* GetCityCenter() override;
  // The same, or null when there is none.
  Building* FindCityCenter();
  // Frees the colony's trade offers, unregisters it and returns its slot; 0. Its buildings,
  // store and units are the caller's.
  int32_t Destroy() override;

  // The store's amounts.
  int32_t GetGold() override;
  int32_t GetMetal() override;
  int32_t GetCrops() override;
  int32_t GetWood() override;
  int32_t GetGoods() override;
  int32_t GetStock(int32_t commodity) override;

  // Sums over the things of the colony.
  int32_t GetOutput(int32_t commodity) override { return GetOutputX100(commodity) / 100; }
  int32_t GetOutputX100(int32_t commodity) override;
  int32_t GetGoldOutput() override { return GetOutput(kGold); }
  int32_t GetMetalOutput() override { return GetOutput(kMetal); }
  int32_t GetCropsOutput() override { return GetOutput(kCrops); }
  int32_t GetWoodOutput() override { return GetOutput(kWood); }
  int32_t GetGoodsOutput() override { return GetOutput(kGoods); }
  int32_t GetGoldUpkeep() override;
  int32_t GetMetalUpkeep() override;
  int32_t GetCropsUpkeep() override;
  int32_t GetWoodUpkeep() override;
  int32_t GetGoodsUpkeep() override;
  int32_t GetUpkeep(int32_t commodity) override;
  int32_t GetHousing() override;
  int32_t GetHousingGain() override;
  int32_t GetJobs() override;
  int32_t GetJobsGain() override;
  // Over its growth buildings only.
  int32_t GetGrowthBonus() override;

  int32_t GetPopulation() override { return population; }
  // People in the units standing in the colony, leaving out settlers marked to found.
  int32_t GetUnitPopulation() override;
  int32_t GetTotalPopulation() override { return population + GetUnitPopulation(); }
  // Units standing in the colony, each ship with the units it carries.
  int32_t CountUnitsInside() override;
  // Units of the colony's owner of the class and level whose outermost container is it.
  int32_t CountUnitsOfType(int32_t unitClass, int32_t level) override;

  int32_t GetType7Levels() override { return GetBuildingLevels(kDefenceType); }
  int32_t GetType10Levels() override { return GetBuildingLevels(kGrowthType); }
  // Sum of the levels of its buildings of a type 0..11; 0 for another type.
  int32_t GetBuildingLevels(int32_t buildingType) override;
  // All twelve sums in one walk.
  void GetAllBuildingLevels(int32_t (&sums)[kBuildingTypeCount]);

  // Build radius in cells.
  int32_t MaxBuildingDist() override;
  int32_t IsWithinRadius(int32_t cellX, int32_t cellY) override;

  int32_t GetTradeCapacity() override;
  int32_t GetTradeVolume() override;
  // Offers of the playing seat that involve the colony, stored or queued this turn.
  int32_t CountTradeUses() override;
  int32_t CountTradingVillages() override;
  int32_t GetSizeValue(int32_t mode) override;
  int32_t GetShippingTime(Thing* to) override;
  int32_t GetLandDistanceTo(Thing* to) override;
  int32_t GetSeaDistanceTo(Thing* to) override;
  // Distance from its first coastal trading post to its owner's start point; -1 when none.
  int32_t GetHomeDistance() override;
  void UpdateDefence() override;

  // The colony economy (model/colony_economy.cpp).
  int32_t ComputePopulationChange(int32_t* crops, char* text) override;
  void ComputeProduction(CommodityLot* stock, CommodityLot* upkeep,
                         CommodityLot* output) override;

  // The operations that colonies and villages add behind the common ones.
  // The land distance when it is not negative and not above a valid sea distance; else the
  // sea distance.
  virtual int32_t GetTradeDistanceTo(Thing* to);
  virtual int32_t GetLevelValue() { return 0; }
  // The lot registered under the store id; none is fatal.
  virtual CommodityLot* GetStore();

  int32_t CellX() const { return WorldInt(x) / kWorldUnitsPerCell; }
  int32_t CellY() const { return WorldInt(y) / kWorldUnitsPerCell; }

  // The sum of one operation over its things, or over its buildings only.
  int32_t SumOverThings(int32_t (Thing::*op)());
  int32_t SumOverBuildings(int32_t (Thing::*op)());
  // Calls f(thing) for each registered thing inside the colony, in thing-list order, except
  // lots (its store), which answer none of the colony's sums.
  template <class F>
  void ForEachThingInside(F f);
  // Calls f(building) for each of its buildings, in thing-list order.
  template <class F>
  void ForEachBuilding(F f);
};

class Village : public Colony {
 public:
  static constexpr uint8_t kSaveCode = 7;
  Village();
  int32_t Write(int32_t file) override;
  int32_t Read(int32_t file) override;

  uint8_t fullWarriors = 0;
  uint8_t warriorsA = 0;
  uint8_t warriorsB = 0;
  uint8_t attitude[kSeatCount] = {};   // toward each seat, 0..200; below 100 hostile
  uint8_t secondRow[kSeatCount] = {};
  uint8_t villageFlags = 0;

  // Full warriors / 3 + 2.
  int32_t MaxBuildingDist() override;
  // Hostile when the place (the given cell, or the thing's own when both are 0) lies within
  // the radius, the attitude toward the thing's owner is below 100 and the village is at full
  // strength; a unit of class 0 is never threatened.
  int32_t IsHostileTo(Thing* other, int32_t cellX, int32_t cellY) override;
  // The playing seat's colony nearest to the village (the first of equal ones), or null.
  Colony* FindNearestOwnColony() override;

  bool IsFullStrength() const { return warriorsA + warriorsB == fullWarriors; }
};

template <class F>
void Colony::ForEachThingInside(F f) {
  const ThingId self = GetId();
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->container == self && t->kind != kKindLot) f(t);
  }
}

template <class F>
void Colony::ForEachBuilding(F f) {
  ForEachThingInside([&](Thing* t) {
    if (t->kind == kKindBuilding) f(static_cast<Building*>(t));
  });
}

// 1 when cell (x2, y2) lies within r of (x1, y1), else 0. A centre to the right of or below
// the cell is first moved one step further on that axis, so cells to the left and above lie
// one step further away than those to the right and below.
int32_t IsInRange(int32_t r, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Build radius in cells for a seat and city center level (level 0 counts as 1): nation 5
// 3 x level + 2, other seats level + 3.
int32_t ComputeBuildRadius(int32_t seat, int32_t centerLevel);
// Adds the amount to the commodity of the colony's store; returns the amount, or 0 when the
// colony has no store or the commodity is not 0..4.
int32_t AddToColonyStore(Colony* colony, int32_t commodity, int32_t amount);
// The thing as a native village (a colony of the natives' owner), or null.
Village* AsVillage(Thing* thing);
