// The rules tables and the lookups through which the model reads unit and building types.
//
// Two unit-type tables (European nations, natives) of 35 rows and two building-type tables of
// 60 rows, the movement costs by terrain column, the terrain modifiers of producer buildings
// and the map-site templates. The tables are filled once at model start by the rules-file
// loader (model/rules_files.h) and never change afterwards.
//
// Rows are found by (class, level) or (type, level) through indexes built when a table is
// loaded, so a lookup is one array read rather than a scan. The "player" of the lookups is a
// seat 0..6 whose record's nation picks the table (nation 5: the native tables); owner 10, the
// native villages, reads the native tables without debug or nation effects; any other value
// reads the European tables without effects.
#pragma once
#include <cstdint>

constexpr int32_t kTypeNameSize = 30;  // name field, zero-terminated: at most 29 characters
constexpr int32_t kUnitTypeRows = 35;
constexpr int32_t kBuildingTypeRows = 60;

constexpr int32_t kUnitClassCount = 7;        // classes 0..6
constexpr int32_t kMaxUnitLevel = 9;          // levels 0..9 may appear in a unit table
constexpr int32_t kBuildingTypeCount = 12;    // types 0..11
constexpr int32_t kBuildingLevelCount = 5;    // levels 0..4
constexpr int32_t kMaxFootprintCells = 3;     // a footprint side is 1..3 cells

constexpr int32_t kCostIndexCount = 6;        // five commodities, then the population cost
constexpr int32_t kPopulationCostIndex = 5;
constexpr int32_t kBuildingCommodities = 5;
constexpr int32_t kBuildingExtraValues = 4;

constexpr int32_t kMoveClassCount = 4;
constexpr int32_t kMoveCostColumns = 18;
constexpr uint8_t kImpassableCost = 200;      // a cost of this or more cannot be entered

constexpr int32_t kModifierRows = 12;
constexpr int32_t kModifierColumns = 12;      // the file fills the first 8 of each row
constexpr int32_t kModifierFileColumns = 8;

constexpr int32_t kSiteTemplateRows = 31;
constexpr int32_t kSiteTemplateValues = 7;    // site type, then its attributes 0..5
constexpr int32_t kSiteTemplateEnd = -1;      // first value of the row that ends the table

// The two tables of each kind.
constexpr int32_t kEuropeanTable = 0;
constexpr int32_t kNativeTable = 1;
constexpr int32_t kTableCount = 2;

constexpr int32_t kNativeNation = 5;
// A nation whose units take one movement step more.
constexpr int32_t kFastMovementNation = 3;
constexpr int32_t kDebugMoveBonus = 20000;

// UnitClass values.
constexpr int32_t kClassLeader = 0;    // named units that carry troops
constexpr int32_t kClassExplorer = 1;
constexpr int32_t kClassSettler = 2;
constexpr int32_t kClassInfantry = 3;
constexpr int32_t kClassArtillery = 4;
constexpr int32_t kClassCavalry = 5;
constexpr int32_t kClassShip = 6;

struct UnitType {
  char name[kTypeNameSize];
  int32_t unitClass;
  int32_t level;
  int32_t buildingType;   // the building type that produces it
  int32_t unused;         // not set by the file
  int32_t cost[kCostIndexCount];  // gold, metal, goods, wood, crops, population
  int32_t moveAllowance;
  int32_t moveClass;      // row of the movement-cost table
  int32_t capacity;       // load it can carry
  int32_t load;           // room it takes itself
  int32_t maxContents;    // things it can carry
};

struct BuildingType {
  char name[kTypeNameSize];
  int32_t type;
  int32_t level;
  int16_t width;   // footprint in cells
  int16_t height;
  int32_t cost[kBuildingCommodities];
  int32_t output[kBuildingCommodities];
  int32_t upkeep[kBuildingCommodities];
  int32_t housing;
  int32_t jobs;
  int32_t extra[kBuildingExtraValues];  // kept in the row, read by no lookup
};

// The tables. gBuildingTypes is the European building table (the same rows as
// gBuildingTypeTables[kEuropeanTable]).
extern UnitType gUnitTypes[kTableCount][kUnitTypeRows];
extern BuildingType gBuildingTypeTables[kTableCount][kBuildingTypeRows];
extern BuildingType (&gBuildingTypes)[kBuildingTypeRows];
extern uint8_t gMoveCostTable[kMoveClassCount][kMoveCostColumns];
extern int8_t gModifierTable[kModifierRows][kModifierColumns];
extern int32_t gSiteTemplates[kSiteTemplateRows][kSiteTemplateValues];

// Empties every table: unit and building rows get class/type and level -1, costs 0, the site
// templates their built-in values. Run once before loading.
void ResetTypeTables();
// Rebuilds the lookup indexes from the rows; the loader calls it, and so must code that writes
// rows directly.
void RebuildTypeIndexes();

// The table (kEuropeanTable or kNativeTable) that a player's lookups read.
int32_t TypeTableFor(int32_t player);

// Unit types. A row is found by class and level (first match).
int32_t FindUnitType(int32_t unitClass, int32_t level);
int32_t FindUnitTypeFor(int32_t player, int32_t unitClass, int32_t level);
// The row of a table, or null for an index outside it.
const UnitType* UnitTypeRow(int32_t row);
const UnitType* UnitTypeRowOf(int32_t table, int32_t row);
int32_t UnitTypePopulationCost(int32_t player, int32_t unitClass, int32_t level);
// Commodity 0..4, or 5 for the population cost; halved while debug switch 3 is on.
int32_t UnitTypeCost(int32_t player, int32_t unitClass, int32_t level, int32_t commodity);
// Scaled by the movement setting; 20000 more while debug switch 0 is on.
int32_t UnitTypeMoveAllowance(int32_t player, int32_t unitClass, int32_t level);
// The movement-setting scaling alone: step 0 x7/10, step 2 x15/10, step 3 x18/10, else x1.
int32_t ScaleMoveAllowance(int32_t allowance, int32_t step);

// Building types. A row is found by type and level.
int32_t FindBuildingType(int32_t type, int32_t level);
int32_t FindBuildingTypeFor(int32_t player, int32_t type, int32_t level);
const BuildingType* BuildingTypeRow(int32_t row);
const BuildingType* BuildingTypeRowOf(int32_t table, int32_t row);
// Commodity 0..4; anything else gives 0, as does an absent type. Costs are halved while debug
// switch 2 is on, outputs doubled while switch 4 is on.
int32_t BuildingTypeCost(int32_t player, int32_t type, int32_t level, int32_t commodity);
int32_t BuildingTypeOutput(int32_t player, int32_t type, int32_t level, int32_t commodity);
int32_t BuildingTypeUpkeep(int32_t player, int32_t type, int32_t level, int32_t commodity);
int32_t BuildingTypeHousing(int32_t player, int32_t type, int32_t level);
int32_t BuildingTypeJobs(int32_t player, int32_t type, int32_t level);

// Movement cost of a movement class and terrain column; impassable for values off the table.
uint8_t MoveCost(int32_t moveClass, int32_t column);

// Small rules helpers.
// 1 for the classes that carry other units (0 and 6), else 0.
int32_t IsCarrierClass(int32_t unitClass);
// A percentage 0..100 that grows with a: 7 gives 0, 8 gives 10, 16 gives 43, 100 gives 100.
int32_t PercentCurve(int32_t a);
// The larger of 0 and a / 2 - 5.
int32_t HalfMinusFive(int32_t a);
