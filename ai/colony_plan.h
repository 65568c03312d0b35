// The colony planner's working state and its helpers. A computer seat plans each of its
// colonies once a turn, one decision per call of planColony (ai/colony_planning.h); every call
// first analyses the colony afresh into the plan below, then walks a fixed cascade of rules.
// The helpers here are the cascade's actions on buildings and units (ai/colony_buildings.cpp)
// and its trade, agreements, training and ship decisions (ai/colony_trade.cpp).
//
// The plan is module state: it lives from step 1 of a colony to the call that answers 0, and
// the caller finishes one colony before it starts another.
#pragma once
#include <cstdint>

#include "model/map_regions.h"
#include "model/thing.h"
#include "model/type_tables.h"

class AiNode;
class AiBuildingNode;
class Building;
class Colony;
class CommodityLot;
class Ship;

constexpr int32_t kPlannedSpots = 10;
constexpr int32_t kReservedCells = 7;
constexpr int32_t kRequestLevels = 5;
constexpr int32_t kDevelopmentStages = 5;
constexpr int32_t kMaxDevelopment = 399;
// "No level yet" of the lowest type-7 level.
constexpr int32_t kNoType7Level = 5;

// A cell where the planner means to build a type once it is cleared; x 0 marks a free entry.
struct PlannedSpot {
  PackedCell cell;
  int32_t type;
  int16_t width;
  int16_t height;
};

struct ColonyPlan {
  Colony* colony = nullptr;
  int32_t owner = 0;
  int32_t nation = 0;
  bool computerRun = false;
  ThingId colonyId = kNoThing;
  int32_t level = 1;  // max (1, the colony's level)
  CommodityLot* store = nullptr;
  int32_t step = 0;
  int32_t populationChange = 0;
  int32_t expectedPopulation = 0;

  int32_t budget[kCommodityCount] = {};
  int32_t reserved[kCommodityCount] = {};
  bool reservedAny = false;
  int32_t projection[kCommodityCount] = {};
  bool plenty[kCommodityCount] = {};

  // Building statistics per type: planned spots count as level-0 buildings.
  int32_t count[kBuildingTypeCount] = {};
  int32_t levelSum[kBuildingTypeCount] = {};
  int32_t countNew[kBuildingTypeCount] = {};
  int32_t countUpgrading[kBuildingTypeCount] = {};
  int32_t seaDocks = 0;
  bool type10Busy = false;  // a type-10 building is new or marked for demolition
  int32_t totalOutput = 0;
  int32_t housing = 0;

  int32_t unitsByClass[kUnitClassCount] = {};
  int32_t militaryUnits = 0;
  int32_t colonyMilitary[kUnitClassCount] = {};  // classes 3 to 5, with this planning's orders
  int32_t militaryTotal = 0;
  int32_t shipCapacity = 0;
  int32_t militaryCap = 0;
  bool firstColony = false;
  int32_t ownColonies = 0;
  int32_t ordered[kUnitClassCount] = {};
  bool tradeAllowed = true;
  bool trainingDone = false;
  int32_t toDisband = 0;
  int32_t lowestType7Level = kNoType7Level;
  int32_t freeCells = 0;
  int32_t development = 0;
  int32_t share[kDevelopmentStages][kCommodityCount] = {};

  PlannedSpot spots[kPlannedSpots] = {};
  PackedCell reservedCells[kReservedCells] = {};

  // The colony's buildings: the city centre's node, its children the other buildings.
  AiBuildingNode* buildings = nullptr;

  // From the caller (null for a person's automatic colony).
  AiNode* largest = nullptr;
  AiNode* self = nullptr;
  int32_t* requests = nullptr;
  int32_t (*requestLevels)[kRequestLevels] = nullptr;
};

ColonyPlan& GetColonyPlan();

// The fixed maps.
// Producer type -> commodity (-1 for other types), and back.
int32_t ProducedCommodity(int32_t type);
int32_t ProducerOf(int32_t commodity);
// The building type that trains a unit class.
int32_t TrainingBuildingOf(int32_t unitClass);
// Level sum / count of the type, or L + 1 when there is none.
int32_t AverageLevel(int32_t type);
// What the colony lacks in Crops over the next turns: max (0, -(budget + 3 x projection)), and
// at least the people it loses while it starves.
int32_t CropsNeed();

// Building list and spots (ai/colony_buildings.cpp).
void BuildBuildingList();
void DestroyBuildingList();
Building* NodeBuilding(const AiNode* node);
AiNode* FindBuildingOfType(int32_t type, AiNode* after);
AiNode* FindBuildingAt(int32_t x, int32_t y);
PackedCell FindFreeBuildingSpot(PackedCell start, int32_t size, int32_t terrainKind,
                                int32_t builtAllowed);
bool IsSpotReserved(PackedCell cell);
bool IsSpotPlanned(PackedCell cell);
int32_t AddPlannedSpot(PackedCell cell, int32_t type);
int32_t FindPlannedSpot(int32_t type, PackedCell* out);
void ComputeReservedCells(int32_t builtAllowed);
bool JobsAllow(int32_t type, int32_t level);
namespace ai {
// The planner's budget tests (the model's CanAffordBuilding tests the colony's store).
bool CanAffordBuilding(int32_t type, int32_t level);
bool CanAffordUnit(int32_t unitClass, int32_t level);
}  // namespace ai
void ReserveBuildingCost(int32_t type, int32_t level);
void ReserveUnitCost(int32_t unitClass, int32_t level);
bool PayUnit(int32_t unitClass, int32_t level);
int32_t BuildingValue(int32_t type, int32_t level);
// The next level's weighted output x 100 / its value; the caller skips a value of 0.
int32_t UpgradeScore(Building* building);

// Building and unit actions: 1 when they posted something.
int32_t UpgradeBuildingType(int32_t type, int32_t b, int32_t flag);
int32_t PlaceNewBuilding(int32_t type, int32_t b, int32_t minimumScore);
int32_t BuildOrUpgrade(int32_t type, int32_t b, int32_t minimumScore);
int32_t BuildOrReserve(int32_t type, int32_t minimumScore);
int32_t BuildOrClear(int32_t type);
int32_t ClearForBuilding(int32_t type, int32_t b);
int32_t MarkForDemolition(AiNode* node, int32_t undo);
int32_t ExpandColony(int32_t flag);
int32_t DisbandWeakUnit(int32_t level);
int32_t OrderUnitAt(int32_t unitClass, AiNode* building, int32_t level);
int32_t OrderUnit(int32_t unitClass, int32_t level);

// Trade, agreements, training and ships (ai/colony_trade.cpp).
int32_t Worth(int32_t good, int32_t amount);
void CommodityTargets(int64_t targets[kCommodityCount], int64_t holdings[kCommodityCount]);
int32_t RankCommodity(int32_t rank, int32_t* amount);
int32_t SurplusCommodity(int32_t flag, int32_t* amount);
int32_t ProposeColonyTransfer(AiNode* largest);
int32_t ProposeInternalTransfer(AiNode* colonyNode, int32_t good, int32_t amount);
int32_t ProposeMarketTrade(int32_t good, int32_t amount, int32_t sell);
int32_t TradeSurplus(int32_t good, int32_t value, int32_t commodity, int32_t amount);
int32_t TradeDeficit(int32_t neededGood, int32_t neededAmount, int32_t surplusGood,
                     int32_t surplusAmount);
namespace ai {
// Answers the agreements proposed to the owner: needed good -1 for none.
int32_t CheckAgreements(int32_t neededGood, int32_t amount);
}  // namespace ai
int32_t AdjustTraining(int32_t budget);
// The next level's threshold of a skill (first 1: the first skill; class 6 the ship skill), or
// -1 at level 9 and, for nation 5, for class 4.
int32_t TrainingCost(int32_t first, int32_t seat, int32_t unitClass);
