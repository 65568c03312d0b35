// Game objects: the common head of every object of the game world (colony, native village,
// building, training building, commodity lot, unit, ship) and the one interface of virtual
// operations that every class answers. The base class answers each operation with a neutral
// value (0, -1, null, "???" or nothing); each class overrides what means something for it.
//
// Things live in the thing pool and are registered under ids (model/thing_store.h); they are
// created with NewThing (model/thing_classes.h) and ended with DestroyThingObject.
#pragma once
#include <cstdint>

using ThingId = int32_t;
constexpr ThingId kNoThing = -1;

// ThingKind: what a registered thing is; 0 for a thing that was never registered.
constexpr uint8_t kKindNone = 0;
constexpr uint8_t kKindColony = 1;    // colony or village
constexpr uint8_t kKindBuilding = 2;  // building or training building
constexpr uint8_t kKindUnit = 3;      // unit or ship
constexpr uint8_t kKindLot = 4;       // commodity lot

// Bits of Thing::flags.
constexpr uint8_t kThingSelected = 0x01;
constexpr uint8_t kThingHighlighted = 0x08;
constexpr uint8_t kThingAbandonQueued = 0x40;
constexpr uint8_t kThingChangedByTrade = 0x80;

// The owner of the native villages and their things; it has no seat of its own.
constexpr uint8_t kNativeOwner = 10;
constexpr int32_t kSeatCount = 7;

// Commodity indices, the order of every five-amount vector.
constexpr int32_t kGold = 0;
constexpr int32_t kMetal = 1;
constexpr int32_t kGoods = 2;
constexpr int32_t kWood = 3;
constexpr int32_t kCrops = 4;
constexpr int32_t kCommodityCount = 5;

// World positions are 16.16 fixed point; one map cell is 128 world units on each side.
constexpr int32_t kWorldUnitsPerCell = 128;
// The integer world coordinate of a 16.16 value.
constexpr int32_t WorldInt(int32_t fixed) { return fixed >> 16; }
// The map cell of a 16.16 world coordinate.
constexpr int32_t CellOf(int32_t fixed) { return WorldInt(fixed) / kWorldUnitsPerCell; }

// Destructor flags of DestroyThingObject.
constexpr int32_t kDestroyFreeSlot = 2;  // return the pool slot

class Building;
class Colony;
class CommodityLot;

// A thing's holder field: it reads as the holder's id, but only Thing::SetContainer writes it,
// so the thing store's index of held things cannot miss a change.
class ThingHolder {
 public:
  ThingHolder() = default;
  ThingHolder(const ThingHolder&) = delete;
  ThingHolder& operator=(const ThingHolder&) = delete;
  constexpr operator ThingId() const { return id_; }

 private:
  friend class Thing;
  ThingId id_ = 0;
};

// A thing's owner field: it reads and is written as the owner's seat number, and a change tells
// the thing store, whose table of one seat's units must then be rebuilt.
class ThingOwner {
 public:
  ThingOwner() = default;
  ThingOwner(const ThingOwner&) = default;
  ThingOwner& operator=(const ThingOwner& other) { return *this = uint8_t(other); }
  ThingOwner& operator=(uint8_t seat);
  constexpr operator uint8_t() const { return seat_; }

 private:
  uint8_t seat_ = 0;
};

class Thing {
 public:
  Thing();
  Thing(const Thing&) = delete;
  Thing& operator=(const Thing&) = delete;

  // The head. `id` is a copy of the registered id that GetId fills in; the thing list decides.
  ThingId id = kNoThing;
  uint8_t kind = kKindNone;  // set when the thing is registered
  int32_t x = 0;             // world x, 16.16
  int32_t y = 0;             // world y, 16.16
  ThingHolder container;     // the holder; -1 for a thing on the map itself
  ThingOwner owner;          // seat 0..6, or 10 for the natives
  uint8_t viewFlags = 0;     // bit 0: the map view shows it with a display object
  uint8_t flags = 0;         // kThingSelected and the other bits above

  // Puts the thing into the holder (-1: on the map itself); the one way to change `container`.
  void SetContainer(ThingId holder);

  // Write and Read move the saved body (the 14-byte head, then the class's fields) through the
  // save stream (model/object_bodies.cpp); both return the bytes moved, and Write with the
  // file -1 only counts.
  // The common operations, in their fixed order.
  virtual int32_t Write(int32_t file);
  virtual int32_t Read(int32_t file);
  virtual int32_t Select();
  virtual const char* GetTypeName() { return nullptr; }
  virtual const char* GetName() { return "???"; }
  virtual const char* GetDescription();
  virtual ThingId GetId();
  virtual ThingId GetOutermostId();
  virtual Thing* FindNearestOwnThing();
  virtual int32_t SetFlagBit7(int32_t on) { return SetFlagBit(0x80, on); }
  virtual int32_t SetFlagBit6(int32_t on) { return SetFlagBit(0x40, on); }
  virtual int32_t SetFlagBit5(int32_t on) { return SetFlagBit(0x20, on); }
  virtual int32_t SetFlagBit4(int32_t on) { return SetFlagBit(0x10, on); }
  virtual int32_t GetCapacity() { return 0; }
  virtual int32_t GetLoad() { return 0; }
  virtual int32_t GetTotalLoad() { return 0; }
  virtual int32_t GetCargoLoad() { return 0; }
  virtual int32_t CountContents();
  virtual int32_t GetPeople() { return 0; }
  virtual int32_t GetTotalPeople() { return 0; }
  virtual int32_t GetKind() { return kind; }
  virtual int32_t GetType() { return -1; }
  virtual int32_t GetLevel() { return 0; }
  virtual int32_t IsHostileTo(Thing* /*other*/, int32_t /*cellX*/, int32_t /*cellY*/) { return 0; }
  virtual int32_t Destroy() { return -1; }
  virtual int32_t DistanceTo(Thing* other);
  virtual int32_t IsCurrentPlayers() { return 0; }
  virtual int32_t GetMoveAllowance() { return 0; }
  virtual int32_t GetPopulationCost() { return 0; }
  virtual int32_t GetMoveClass() { return 0; }
  virtual int32_t GetMaxContents() { return 0; }
  virtual int32_t CountUnits() { return 0; }
  virtual int32_t GetModeBits() { return -1; }
  virtual void StartOrder(int32_t /*order*/) {}
  virtual int32_t IsTravelling() { return 0; }
  virtual void SetTravellingFlag(int32_t /*on*/) {}
  virtual void SetTravelling(int32_t /*reason*/, int32_t /*on*/) {}
  virtual void ClearHomeCell() {}
  virtual void SetHomeCell(int32_t /*cellX*/, int32_t /*cellY*/) {}
  virtual void PushOrder(int32_t /*order*/) {}
  virtual int32_t PopOrder() { return 0; }
  virtual void SetOrder(int32_t /*order*/) {}
  virtual int32_t GetOrder() { return 0; }
  virtual void SetHasOrders(int32_t /*on*/) {}
  virtual int32_t IsMilitaryUnit() { return 0; }
  virtual Colony* FindNearestOwnColony() { return nullptr; }
  virtual int32_t SumLevelsOfClass(int32_t /*unitClass*/) { return 0; }
  virtual void SetMoveTarget(int32_t /*x*/, int32_t /*y*/) {}
  virtual void ResetMovePoints() {}
  virtual void InitShipAttributes() {}
  virtual void AddCombatExperience(int32_t /*won*/, int32_t /*amount*/) {}
  virtual void AdjustShipLevel(int32_t /*won*/, int32_t /*valueA*/, int32_t /*valueB*/) {}
  virtual int32_t CarriesOnlyClass5() { return 0; }
  virtual int32_t GetGold() { return 0; }
  virtual int32_t GetGoldOutput() { return 0; }
  virtual int32_t GetGoldUpkeep() { return 0; }
  virtual int32_t GetMetal() { return 0; }
  virtual int32_t GetMetalOutput() { return 0; }
  virtual int32_t GetMetalUpkeep() { return 0; }
  virtual int32_t GetCrops() { return 0; }
  virtual int32_t GetCropsOutput() { return 0; }
  virtual int32_t GetCropsUpkeep() { return 0; }
  virtual int32_t GetWood() { return 0; }
  virtual int32_t GetWoodOutput() { return 0; }
  virtual int32_t GetWoodUpkeep() { return 0; }
  virtual int32_t GetGoods() { return 0; }
  virtual int32_t GetGoodsOutput() { return 0; }
  virtual int32_t GetGoodsUpkeep() { return 0; }
  virtual int32_t GetStock(int32_t /*commodity*/) { return 0; }
  virtual int32_t GetOutput(int32_t /*commodity*/) { return 0; }
  virtual int32_t GetUpkeep(int32_t /*commodity*/) { return 0; }
  virtual int32_t GetOutputX100(int32_t /*commodity*/) { return 0; }
  virtual int32_t CountUnitsInside() { return 0; }
  virtual int32_t CountUnitsOfType(int32_t /*unitClass*/, int32_t /*level*/) { return 0; }
  virtual int32_t GetPopulation() { return 0; }
  virtual int32_t GetJobs() { return 0; }
  virtual int32_t GetJobsGain() { return 0; }
  virtual int32_t GetUnitPopulation() { return 0; }
  virtual int32_t GetTotalPopulation() { return 0; }
  virtual int32_t GetType10Points() { return 0; }
  virtual void UpdateDefence() {}
  virtual int32_t GetHousingGain() { return 0; }
  virtual int32_t ComputePopulationChange(int32_t* /*crops*/, char* /*text*/) { return 0; }
  virtual void ComputeProduction(CommodityLot* /*stock*/, CommodityLot* /*upkeep*/,
                                 CommodityLot* /*output*/) {}
  virtual int32_t ProjectStockChange(int32_t /*commodity*/) { return 0; }
  virtual int32_t GetSizeValue(int32_t /*mode*/) { return 0; }
  virtual int32_t GetShippingTime(Thing* /*to*/) { return 0; }
  virtual int32_t GetShippingCost(Thing* /*to*/) { return 0; }
  virtual int32_t GetLandDistanceTo(Thing* /*to*/) { return -1; }
  virtual int32_t GetSeaDistanceTo(Thing* /*to*/) { return -1; }
  virtual int32_t GetHomeDistance() { return -1; }
  virtual int32_t GetType10Levels() { return 0; }
  virtual int32_t GetType7Levels() { return 0; }
  virtual int32_t GetBuildingLevels(int32_t /*buildingType*/) { return 0; }
  virtual int32_t MaxBuildingDist() { return 0; }
  virtual int32_t GetCenterLevel() { return 0; }
  virtual int32_t IsWithinRadius(int32_t /*cellX*/, int32_t /*cellY*/) { return 0; }
  virtual Building* GetCityCenter() { return nullptr; }
  virtual int32_t GetTradeCapacity() { return 0; }
  virtual int32_t CountType1Unbuilt() { return 0; }
  virtual int32_t CountTradeUses() { return 0; }
  virtual int32_t GetTradeVolume() { return 0; }
  virtual int32_t CountTradingVillages() { return 0; }
  virtual int32_t GetHousing() { return 0; }
  virtual int32_t GetBuildingJobs() { return 0; }
  virtual int32_t GetBuildingJobsGain() { return 0; }
  virtual int32_t GetGrowthBonus() { return 0; }
  virtual int32_t GetTerrainYield() { return 0; }
  virtual int32_t GetSiteBonus() { return 0; }
  virtual int32_t IsUpgrading() { return 0; }
  virtual int32_t GetGoldTerrainModifier() { return 0; }
  virtual int32_t GetMetalTerrainModifier() { return 0; }
  virtual int32_t GetCropsTerrainModifier() { return 0; }
  virtual int32_t GetWoodTerrainModifier() { return 0; }
  virtual int32_t GetGoodsTerrainModifier() { return 0; }
  virtual int32_t GetTerrainModifier(int32_t /*commodity*/) { return 0; }
  virtual int32_t GetGoldTerrainModifier2() { return 0; }
  virtual int32_t GetMetalTerrainModifier2() { return 0; }
  virtual int32_t GetCropsTerrainModifier2() { return 0; }
  virtual int32_t GetWoodTerrainModifier2() { return 0; }
  virtual int32_t GetGoodsTerrainModifier2() { return 0; }
  virtual int32_t GetTerrainModifier2(int32_t commodity);
  // The destructor runs the class's own clean-up; see DestroyThingObject.
  virtual ~Thing() = default;

 private:
  int32_t SetFlagBit(uint8_t bit, int32_t on);
  int32_t CountContentsWithin(int32_t depth);
};

// Whether the thing is there and of the kind.
inline bool IsUnit(const Thing* t) { return t && t->kind == kKindUnit; }
inline bool IsColony(const Thing* t) { return t && t->kind == kKindColony; }

// Runs the thing's destructor; with kDestroyFreeSlot in flags its pool slot is returned too
// (FreeThingStorage). The caller takes a registered thing out of the registry first
// (UnregisterThing). Lots made on the stack are plain values and end with their scope.
void DestroyThingObject(Thing* thing, int32_t flags);
